// The game's entry point, on the desktop and in a browser page alike; what
// differs between them the kit's backend answers (kit/backend.h).
#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <typeinfo>

#include "app/command_line.h"
#include "app/first_scene.h"
#include "app/frame_loop.h"
#include "app/later_pictures.h"
#include "app/player_language.h"
#include "assets/font_text.h"
#include "kit/backend.h"
#include "kit/clock.h"
#include "kit/log.h"
#include "kit/pictures/picture_preloader.h"
#include "kit/platform.h"
#include "kit/sound/sound.h"
#include "kit/user_folders.h"
#include "play/board_layout.h"
#include "play/game_main_scene.h"
#include "ranking/ranking_table.h"

#ifndef PITAPITA_DATA_FROM_PROGRAM
#define PITAPITA_DATA_FROM_PROGRAM "../share/pitapitabox"
#endif
#ifndef PITAPITA_LOCALE_FROM_PROGRAM
#define PITAPITA_LOCALE_FROM_PROGRAM "../share/locale"
#endif

namespace {

// The ranking lives in the player's own folder, never beside the game's data
// (an install folder is not the player's, and a build folder gets cleaned):
// on the first start it is made from the ranking the game ships with.
void PlaceRankingFile() {
    std::string why;
    const std::string folder = kit::UserDataFolder("pitapitabox", &why);
    if (folder.empty()) {
        kit::Log("scores are kept for this run only: %s", why.c_str());
        // A path no file can ever be made at: the ranking code then keeps the table in memory.
        SetRankingFilePath("/dev/null/rankingdata.txt");
        return;
    }
    const std::string path = folder + "/rankingdata.txt";
    // Without a shipped file the game writes its built-in default there itself.
    std::error_code error;
    if (std::filesystem::exists("rankingdata.txt", error) && !kit::CopyIfMissing("rankingdata.txt", path, &why))
        kit::Log("%s", why.c_str());
    SetRankingFilePath(path);
}

// With ?trace in a page's address the console tells which scene runs and,
// in a stage, how many pieces are left: what the page's tests wait for.
void TraceScene(const AbstractScene& scene) {
    static const std::type_info* lastType = nullptr;
    static int lastRemaining = -1;
    static const AbstractScene* lastScene = nullptr;
    if (lastScene != &scene) {
        // A new stage is a new scene of the same kind: its first state is told too.
        lastScene = &scene;
        lastRemaining = -1;
    }
    if (lastType != &typeid(scene)) {
        lastType = &typeid(scene);
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(scene).name(), nullptr, nullptr, &status);
        kit::backend::TracePage(std::string("pitapita: scene ") + (status == 0 ? name : typeid(scene).name()));
        std::free(name);
    }
    static int lastBomb = -1;
    const auto* stage = dynamic_cast<const GameMain*>(&scene);
    if (stage && stage->board && stage->bomb &&
        (stage->board->Remaining() != lastRemaining || stage->bomb->state != lastBomb)) {
        lastRemaining = stage->board->Remaining();
        lastBomb = stage->bomb->state;
        std::string pieces;
        for (const Block& piece : stage->board->Pieces())
            if (piece.colour != 0)
                pieces += " " + std::to_string(piece.x + TilePitch / 2) + "," + std::to_string(piece.y + TilePitch / 2);
        kit::backend::TracePage("pitapita: stage " + std::to_string(stage->stage) + " bomb " + std::to_string(lastBomb) +
                                " remaining " + std::to_string(lastRemaining) + " at" + pieces);
    }
}

// Also with ?trace: the time a frame's update, drawing and presenting take,
// and the frames run, every five seconds.
void TraceFrameTimes(double workMs) {
    static double sum = 0, worst = 0, since = kit::ClockNowMsExact();
    static long frames = 0;
    sum += workMs;
    worst = std::max(worst, workMs);
    ++frames;
    const double now = kit::ClockNowMsExact();
    if (now - since < 5000) return;
    char line[160];
    std::snprintf(line, sizeof line,
                  "pitapita: frames %ld in %.1f s, work per frame %.2f ms on average, %.2f ms at most", frames,
                  (now - since) / 1000, sum / frames, worst);
    kit::backend::TracePage(line);
    sum = worst = 0;
    frames = 0;
    since = now;
}

}  // namespace

int main(int argc, char** argv) {
    GameOptions options;
    // Asked for help or handed a wrong option, the game answers and does not start.
    const int status = ReadCommandLine(argc, argv, &options, std::cout, std::cerr);
    if (status >= 0) return status;
    double nextFrameTime;
    // A page's canvas is a window; the desktop starts full screen unless asked.
    kit::SetStartWindowed(options.windowed || kit::backend::FramesComeFromThePage());
    if (!kit::EnterDataFolder(PITAPITA_DATA_FROM_PROGRAM)) kit::Log("no game data found (a Resource folder or archive)");
    PlaceRankingFile();
    static const bool trace = kit::backend::PageWantsTrace();
    // Without --lang the player's settings: the locale, or the page's languages.
    const char* language = options.language.empty() ? nullptr : options.language.c_str();
    const std::string chosen = ChoosePlayerLanguage(language, PITAPITA_LOCALE_FROM_PROGRAM);
    if (trace) kit::backend::TracePage("pitapita: language " + (chosen.empty() ? std::string("as written") : chosen));
    // The title's picture is decoded while the window and the sound start.
    if (!StartGame(&nextFrameTime, [] { kit::PreloadPictures(PicturesOfTheFirstScene()); })) return -1;
    FrameHooks hooks;
    static double frameStart = 0;
    if (trace) {
        hooks.beforeSceneUpdate = [](long, const AbstractScene& scene) {
            frameStart = kit::ClockNowMsExact();
            TraceScene(scene);
        };
    }
    // The later scenes' files wait until the first frame is on screen.
    hooks.afterPresent = [](long frame) {
        if (trace) TraceFrameTimes(kit::ClockNowMsExact() - frameStart);
        if (frame != 0) return;
        kit::backend::TellPage("gameStarted");
        kit::PreloadPictures(PicturesLoadedAfterTheTitle());
        kit::PreloadSounds(SoundsLoadedAfterTheTitle());
        kit::PreloadFonts(FontsLoadedAfterTheTitle());
    };
    if (kit::backend::FramesComeFromThePage()) {
        RunGameOnRefresh(nextFrameTime, MakeFirstScene, hooks, [] { kit::backend::TellPage("gameEnded"); });
    } else {
        RunGame(nextFrameTime, MakeFirstScene, hooks);
    }
    return 0;
}
