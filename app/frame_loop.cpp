#include "app/frame_loop.h"

#include <vector>

#include "app/pad_state.h"
#include "app/scene.h"
#include "assets/archive_file_layer.h"
#include "kit/backend.h"
#include "kit/clock.h"
#include "kit/kit.h"

#ifndef PITAPITA_ARCHIVE_KEY
#define PITAPITA_ARCHIVE_KEY ""
#endif

// A wait longer than this can only come from a clock that wrapped or jumped
// backwards; the schedule then restarts from the current time.
static constexpr double kLongestWaitMs = 2 * FramePeriod;
// A frame late by up to this much is caught up by the next frames running
// without a wait, so a stage lasts its wall time; later than that (a scene's
// loading, a stalled machine) the schedule restarts instead of rushing
// through a burst of frames.
static constexpr double kLatestCaughtUpMs = 2 * FramePeriod;

double NextFrameWait(double& nextFrameTime, double now) {
    nextFrameTime += FramePeriod;
    const double wait = nextFrameTime - now;
    if (wait > kLongestWaitMs || wait < -kLatestCaughtUpMs) {
        nextFrameTime = now;
        return 0;
    }
    return wait > 0 ? wait : 0;
}

void PaceFrame(double& nextFrameTime) {
    // Deadlines are start + n periods, fractions kept: waking a little late
    // shortens the next wait instead of moving the whole schedule.
    kit::SleepMsExact(NextFrameWait(nextFrameTime, kit::TickMsExact()));
}

bool StartGame(double* startTime, const std::function<void()>& beforeKitInit) {
    *startTime = kit::TickMsExact();
    assets::InstallArchiveFileLayer();
    SetWindowTitle("ぴたぴたボックス");
    SetWindowClassName("PitaPitaBox");
    SetArchiveExtension("resource");
    SetArchiveKey(PITAPITA_ARCHIVE_KEY);
    SetLogFileEnabled(0);
    SetScreenMode(1920, 1080, 32, 60);
    SetDefaultFontType(18);
    SetRunInBackground(1);
    if (beforeKitInit) beforeKitInit();
    if (KitInit() == -1) return false;
    SetDrawTarget(kBackScreen);
    return true;
}

namespace {

// The loop's state between frames, so a frame can also run as a browser callback.
struct FrameRun {
    SceneManager* manager = nullptr;
    FrameHooks hooks;
    FrameLoopResult result;
    long frame = 0;
};

SceneManager* StartScenes(const std::function<AbstractScene*()>& makeFirstScene) {
    // Never destroyed: at the end the kit-wide releases free the current
    // scene's handles. Kept reachable so leak checkers do not flag it.
    static auto* managers = new std::vector<SceneManager*>;
    auto* manager = new SceneManager(makeFirstScene());
    managers->push_back(manager);
    return manager;
}

// Updates, draws and presents one frame; false when the scene ended.
bool DrawFrame(FrameRun& run) {
    const long frame = run.frame;
    if (run.hooks.beforeSceneUpdate) run.hooks.beforeSceneUpdate(frame, *run.manager->current);
    if (run.hooks.beforeUpdate) run.hooks.beforeUpdate(frame);
    AbstractScene* next = run.manager->Update();
    run.result.frames = frame + 1;
    if (!next) {
        run.result.sceneEnded = true;
        return false;
    }
    ClearScreen(nullptr);
    TakePadSnapshot();
    run.manager->Draw();
    PresentScreen();
    SetWindowVisible(1);
    if (run.hooks.afterPresent) run.hooks.afterPresent(frame);
    return true;
}

// After the wait: false when the window closed or the runner's limit came.
bool KeepGoing(FrameRun& run, bool escapeQuits) {
    if (escapeQuits && IsKeyDown(1)) return false;
    if (PumpEvents() != 0) return false;
    if (run.hooks.stopAfter && run.hooks.stopAfter(run.frame)) return false;
    ++run.frame;
    return true;
}

void ReleaseEverything() {
    ReleaseAllFonts();
    ReleaseAllImages();
    ReleaseAllSounds();
    KitShutdown();
}

}  // namespace

FrameLoopResult RunGame(double nextFrameTime, const std::function<AbstractScene*()>& makeFirstScene,
                        const FrameHooks& hooks) {
    FrameRun run;
    run.hooks = hooks;
    run.manager = StartScenes(makeFirstScene);
    if (run.manager->current && PumpEvents() == 0) {
        for (;;) {
            if (!DrawFrame(run)) break;
            PaceFrame(nextFrameTime);
            if (!KeepGoing(run, true)) break;
        }
    }
    ReleaseEverything();
    return run.result;
}

FrameLoopResult RunGameOnRefresh(double nextFrameTime, const std::function<AbstractScene*()>& makeFirstScene,
                                 const FrameHooks& hooks, std::function<void()> onEnd) {
    struct RefreshRun {
        FrameRun run;
        double nextFrameTime = 0;
        std::function<void()> onEnd;
    };
    // Outlives this call where the page drives the frames.
    static RefreshRun r;
    r = RefreshRun{};
    r.run.hooks = hooks;
    r.nextFrameTime = nextFrameTime;
    r.onEnd = std::move(onEnd);
    r.run.manager = StartScenes(makeFirstScene);
    auto end = [] {
        ReleaseEverything();
        if (r.onEnd) r.onEnd();
    };
    if (!r.run.manager->current || PumpEvents() != 0) {
        end();
        return r.run.result;
    }
    // A frame runs once its time has come, so the game keeps its 60 frames a
    // second on displays of any rate. Half a period of slack keeps a 60 Hz
    // display from skipping frames on timer jitter.
    kit::backend::CallOnEveryRefresh([end] {
        const double now = kit::TickMsExact();
        if (now + FramePeriod / 2 < r.nextFrameTime) return true;
        bool more = DrawFrame(r.run);
        if (more) {
            // PaceFrame's schedule without its sleep: the refresh calls again.
            NextFrameWait(r.nextFrameTime, kit::TickMsExact());
            // Escape belongs to the browser here (it leaves full screen).
            more = KeepGoing(r.run, false);
        }
        if (!more) end();
        return more;
    });
    return r.run.result;
}
