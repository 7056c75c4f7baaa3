// pitapita-replay: runs the game with no window and no sound device on the
// virtual clock, fed by an input script or random play, writing chosen frames
// as PNG files; its options are in replay_options.cpp.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/first_scene.h"
#include "app/frame_loop.h"
#include "app/later_pictures.h"
#include "app/player_language.h"
#include "app/replay_bench.h"
#include "app/replay_captures.h"
#include "app/replay_handle_watch.h"
#include "app/replay_input.h"
#include "app/replay_options.h"
#include "app/replay_random_player.h"
#include "app/replay_scenes.h"
#include "app/scene.h"
#include "assets/font_text.h"
#include "kit/pictures/picture_preloader.h"
#include "kit/platform.h"
#include "kit/sound/sound.h"
#include "kit/text/default_font.h"

namespace {

// --real-time: a frame takes at least 1/60 s of wall time, late frames
// starting the count again rather than rushing to catch up.
class WallPacer {
public:
    void Start() { deadline_ = std::chrono::steady_clock::now(); }
    void FrameShown() {
        // The deadline moves by one period from the last deadline, not from now, so the work done
        // in a frame shortens its sleep: after 5 ms of work about 11.7 ms are slept. After 20 ms
        // the deadline has passed, and the next period counts from now.
        deadline_ += kPeriod;
        const auto now = std::chrono::steady_clock::now();
        if (deadline_ > now) {
            std::this_thread::sleep_until(deadline_);
        } else {
            deadline_ = now;
        }
    }

private:
    static constexpr auto kPeriod = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::milli>(FramePeriod));
    std::chrono::steady_clock::time_point deadline_;
};

// The pad is set on every call, but the pointer only when the frame moves it; otherwise it gets no
// new position.
void FeedDevices(const ReplayFrame& frame) {
    kit::SetScriptedPad(frame.ToPadRecord());
    if (frame.movesPointer) kit::SetScriptedPointer(frame.pointerX, frame.pointerY);
}

}  // namespace

// Exit codes: 2 for options, a script, a language, a scene or a hash file that cannot be used; 1
// when the kit does not start or a check failed during the run; 0 otherwise, --help included.
int main(int argc, char** argv) {
    const auto programStart = std::chrono::steady_clock::now();
    ReplayOptions options;
    std::string error;
    if (!ParseReplayOptions(argc, argv, &options, &error)) {
        if (!error.empty()) std::fprintf(stderr, "pitapita-replay: %s\n", error.c_str());
        std::fputs(kReplayUsage, stderr);
        return error.empty() ? 0 : 2;
    }
    ReplayScript script;
    if (!options.inputPath.empty() && !LoadReplayScript(options.inputPath, &script, &error)) {
        std::fprintf(stderr, "pitapita-replay: %s\n", error.c_str());
        return 2;
    }
    // --frames wins over the script's length, so a script can be cut short, or its last line held
    // for longer. Random play has no script, and the option parser insists on --frames for it.
    const long frameLimit = options.frames >= 0 ? options.frames : script.FrameCount();
    // Handled here because stopAfter is asked about a frame by its number and so cannot stop a run
    // before its first frame.
    if (frameLimit == 0) {
        std::printf("ran 0 frames; frame limit reached\n");
        return 0;
    }

    kit::SetTextHidden(options.noText);
    if (!options.language.empty() && ChoosePlayerLanguage(options.language.c_str()).empty()) {
        std::fprintf(stderr, "pitapita-replay: no texts in the language %s\n", options.language.c_str());
        return 2;
    }
    // In a window the kit's own clock paces the frames already.
    kit::SetHeadless(!options.window);
    kit::SetScriptedDevices(true);
    if (options.window) {
        kit::SetStartWindowed(!options.fullScreen);
        options.realTime = false;
    }
    kit::SeedRandom(1);
    kit::SetUnchangedFrameSkip(!options.drawEveryFrame);
    FrameHashes hashes;
    if (!options.frameHashesPath.empty() && !hashes.Open(options.frameHashesPath)) return 2;

    bool failed = false;
    FrameBench bench(programStart);
    FrameCaptures captures(options.captures);
    HandleWatch watch(frameLimit);
    RandomPlayer player(options.seed);
    WallPacer pacer;
    long frameBase = 0;  // frames run by the games before this one (random play only)

    // The hooks hold references to the locals above, which therefore have to outlive every RunGame
    // call. Their n counts within one game; adding frameBase makes it a number for the whole run.
    FrameHooks hooks;
    hooks.beforeSceneUpdate = [&](long n, const AbstractScene& scene) {
        if (options.bench) bench.SceneUpdating(scene);
        if (!options.random) return;
        // The watch looks at the scene before the player chooses its input. A mismatch only marks
        // the run as failed, and play goes on.
        if (!watch.SceneUpdating(scene, frameBase + n)) failed = true;
        FeedDevices(player.Next(scene));
    };
    hooks.beforeUpdate = [&](long n) {
        // Script input depends on the frame number alone, so it is fed here, while random input
        // waits for the hook that knows the scene. Plain n is right, as a scripted run plays just
        // one game and frameBase stays 0.
        if (!options.random) FeedDevices(script.Frame(n));
        bench.FrameStarting();
    };
    hooks.afterPresent = [&](long n) {
        const long at = frameBase + n;
        // The bench hears of the frame before the hashing, the PNG writing and the pacer's sleep,
        // and the pacer comes last so that its sleep takes the time of the others into account.
        if (options.bench) bench.FrameShown(at);
        hashes.FrameShown(at);
        if (!captures.FrameShown(at)) failed = true;
        if (options.random) watch.FrameShown(at);
        if (options.realTime) pacer.FrameShown();
    };
    // Frame numbers start at 0, hence the 1: with 600 frames from earlier games and a limit of
    // 1000, n = 399 is the last frame.
    hooks.stopAfter = [&](long n) { return frameBase + n + 1 >= frameLimit; };

    FrameLoopResult result;
    long totalFrames = 0;
    int games = 0;
    for (;;) {
        double nextFrameTime;
        if (!StartGame(&nextFrameTime)) {
            std::fprintf(stderr, "pitapita-replay: the kit did not start\n");
            return 1;
        }
        if (options.preload) {
            kit::PreloadPictures(PicturesLoadedAfterTheTitle());
            kit::PreloadSounds(SoundsLoadedAfterTheTitle());
            kit::PreloadFonts(FontsLoadedAfterTheTitle());
        }
        // Started after the kit and the preload requests, so the time they took does not make the
        // first frame late.
        pacer.Start();
        ++games;
        // makeFirst runs inside RunGame, so a failure is noted in this flag and reported once
        // RunGame has returned.
        bool sceneFailed = false;
        auto makeFirst = [&]() -> AbstractScene* {
            if (options.scene.empty()) return MakeFirstScene();
            AbstractScene* scene = MakeSceneByName(options.scene, &error);
            if (!scene) sceneFailed = true;
            return scene;
        };
        result = RunGame(nextFrameTime, makeFirst, hooks);
        if (sceneFailed) {
            std::fprintf(stderr, "pitapita-replay: %s\n", error.c_str());
            return 2;
        }
        totalFrames += result.frames;
        frameBase = totalFrames;
        // Random play goes on with a new game after the credits.
        if (!options.random || !result.sceneEnded || totalFrames >= frameLimit) break;
        // The new game's first scene may be allocated where an old one was, and the watch tells
        // scenes apart by address, so it has to forget the last one.
        watch.GameStarting();
        bench.GameStarting();
    }
    result.frames = totalFrames;

    // The update that ends the game is counted as a frame but shows none: 500 frames with an ended
    // game mean 499 shown, numbers 0 to 498.
    if (!captures.AllShown(result.frames - (result.sceneEnded ? 1 : 0))) failed = true;
    if (options.bench) bench.Print();
    if (options.random) watch.Print(options.seed, games, failed);
    // Closed before the exit code is chosen, so a hash file that was not written whole fails the
    // run.
    if (!hashes.Close()) failed = true;
    std::printf("%ld frames repeated the last one and were not drawn again\n", kit::UnchangedFrameCount());
    const kit::PartialFrames partial = kit::PartialFrameCount();
    std::printf("%ld frames were drawn in part, %ld bands of %d rows in all\n", partial.frames, partial.bands,
                partial.rowsPerBand);
    std::printf("ran %ld frames; %s\n", result.frames, result.sceneEnded ? "the game ended" : "frame limit reached");
    return failed ? 1 : 0;
}
