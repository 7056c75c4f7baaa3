// The game's entry point.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "app/command_line.h"
#include "app/frame_loop.h"
#include "app/first_scene.h"
#include "app/later_pictures.h"
#include "assets/font_text.h"
#include "kit/log.h"
#include "kit/pictures/picture_preloader.h"
#include "kit/sound/sound.h"
#include "kit/platform.h"
#include "kit/user_folders.h"
#include "ranking/ranking_table.h"

#ifndef PITAPITA_DATA_FROM_PROGRAM
#define PITAPITA_DATA_FROM_PROGRAM "../share/pitapitabox"
#endif

// The ranking lives in the player's own folder, never beside the game's data
// (an install folder is not the player's, and a build folder gets cleaned):
// on the first start it is made from the ranking the game ships with.
[[maybe_unused]] static void PlaceRankingFile() {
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

#ifdef __EMSCRIPTEN__
#include <cxxabi.h>
#include <emscripten.h>

#include <cstdlib>
#include <typeinfo>

#include <algorithm>

#include "play/board_layout.h"
#include "play/game_main_scene.h"

// With ?trace in the page's address the console tells which scene runs and,
// in a stage, how many pieces are left: what the page's tests wait for.
static void TraceScene(const AbstractScene& scene) {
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
        EM_ASM(console.log('pitapita: scene ' + UTF8ToString($0)), status == 0 ? name : typeid(scene).name());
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
        EM_ASM(console.log('pitapita: stage ' + $0 + ' bomb ' + $1 + ' remaining ' + $2 + ' at' + UTF8ToString($3)),
               stage->stage, lastBomb, lastRemaining, pieces.c_str());
    }
}

// Also with ?trace: the time a frame's update, drawing and presenting take,
// and the frames run, every five seconds.
static void TraceFrameTimes(long frame, double workMs) {
    static double sum = 0, worst = 0, since = emscripten_get_now();
    static long frames = 0;
    sum += workMs;
    worst = std::max(worst, workMs);
    ++frames;
    const double now = emscripten_get_now();
    if (now - since < 5000) return;
    EM_ASM(console.log('pitapita: frames ' + $0 + ' in ' + ($1 / 1000).toFixed(1) + ' s, work per frame ' +
                       $2.toFixed(2) + ' ms on average, ' + $3.toFixed(2) + ' ms at most'),
           frames, now - since, sum / frames, worst);
    sum = worst = 0;
    frames = 0;
    since = now;
}

// In a browser the page has placed the data in /game and mounted the
// player's lasting store (IndexedDB) at /save before main runs.
int main() {
    double nextFrameTime;
    kit::SetStartWindowed(true);
    if (chdir("/game") != 0 || !kit::EnterDataFolder(PITAPITA_DATA_FROM_PROGRAM)) kit::Log("no game data found in /game");
    const std::string path = "/save/rankingdata.txt";
    std::error_code error;
    if (!std::filesystem::exists(path, error) && std::filesystem::exists("rankingdata.txt", error))
        std::filesystem::copy_file("rankingdata.txt", path, error);
    if (error) kit::Log("cannot place the ranking in /save: %s", error.message().c_str());
    SetRankingFilePath(path);
    if (!StartGame(&nextFrameTime, [] { kit::PreloadPictures(PicturesOfTheFirstScene()); })) return -1;
    FrameHooks hooks;
    static const bool trace = EM_ASM_INT(return Module.traceScenes ? 1 : 0;);
    static double frameStart = 0;
    if (trace) {
        hooks.beforeSceneUpdate = [](long, const AbstractScene& scene) {
            frameStart = emscripten_get_now();
            TraceScene(scene);
        };
    }
    hooks.afterPresent = [](long frame) {
        if (trace) TraceFrameTimes(frame, emscripten_get_now() - frameStart);
        if (frame == 0) EM_ASM(if (Module.gameStarted) Module.gameStarted(););
        if (frame != 0) return;
        kit::PreloadPictures(PicturesLoadedAfterTheTitle());
        kit::PreloadSounds(SoundsLoadedAfterTheTitle());
        kit::PreloadFonts(FontsLoadedAfterTheTitle());
    };
    RunGameInBrowser(nextFrameTime, MakeFirstScene, hooks, [] { EM_ASM(if (Module.gameEnded) Module.gameEnded();); });
    return 0;
}
#else
int main(int argc, char** argv) {
    GameOptions options;
    // Asked for help or handed a wrong option, the game answers and does not start.
    const int status = ReadCommandLine(argc, argv, &options, std::cout, std::cerr);
    if (status >= 0) return status;
    double nextFrameTime;
    kit::SetStartWindowed(options.windowed);
    if (!kit::EnterDataFolder(PITAPITA_DATA_FROM_PROGRAM)) kit::Log("no game data found (a Resource folder or archive)");
    PlaceRankingFile();
    // The title's picture is decoded while the window and the sound start.
    if (!StartGame(&nextFrameTime, [] { kit::PreloadPictures(PicturesOfTheFirstScene()); })) return -1;
    // The later scenes' pictures wait until the first frame is on screen.
    FrameHooks hooks;
    hooks.afterPresent = [](long frame) {
        if (frame != 0) return;
        kit::PreloadPictures(PicturesLoadedAfterTheTitle());
        kit::PreloadSounds(SoundsLoadedAfterTheTitle());
        kit::PreloadFonts(FontsLoadedAfterTheTitle());
    };
    RunGame(nextFrameTime, MakeFirstScene, hooks);
    return 0;
}
#endif
