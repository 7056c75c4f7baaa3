#include "app/frame_loop.h"

#include <vector>

#include "app/pad_state.h"
#include "app/scene.h"
#include "kit/kit.h"

#ifndef PITAPITA_ARCHIVE_KEY
#define PITAPITA_ARCHIVE_KEY ""
#endif

// A wait longer than this can only come from a clock that wrapped or jumped
// backwards; the schedule then restarts from the current time.
static constexpr double kLongestWaitMs = 2 * FramePeriod;

void PaceFrame(double& nextFrameTime) {
    nextFrameTime += FramePeriod;
    int now = GetTickMs();
    if (nextFrameTime > now) {
        if (nextFrameTime - now > kLongestWaitMs) {
            nextFrameTime = GetTickMs();
            return;
        }
        SleepMs(static_cast<int>(nextFrameTime) - GetTickMs());
    } else {
        nextFrameTime = GetTickMs();
    }
}

bool StartGame(double* startTime, const std::function<void()>& beforeKitInit) {
    *startTime = GetTickMs();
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

FrameLoopResult RunGame(double nextFrameTime, const std::function<AbstractScene*()>& makeFirstScene,
                        const FrameHooks& hooks) {
    FrameLoopResult result;
    // Never destroyed: at the end the kit-wide releases free the current
    // scene's handles. Kept reachable so leak checkers do not flag it.
    static auto* managers = new std::vector<SceneManager*>;
    auto* manager = new SceneManager(makeFirstScene());
    managers->push_back(manager);
    if (manager->current && PumpEvents() == 0) {
        for (long frame = 0;; ++frame) {
            if (hooks.beforeSceneUpdate) hooks.beforeSceneUpdate(frame, *manager->current);
            if (hooks.beforeUpdate) hooks.beforeUpdate(frame);
            AbstractScene* next = manager->Update();
            result.frames = frame + 1;
            if (!next) {
                result.sceneEnded = true;
                break;
            }
            ClearScreen(nullptr);
            TakePadSnapshot();
            manager->Draw();
            PresentScreen();
            SetWindowVisible(1);
            if (hooks.afterPresent) hooks.afterPresent(frame);
            PaceFrame(nextFrameTime);
            if (IsKeyDown(1)) break;
            if (PumpEvents() != 0) break;
            if (hooks.stopAfter && hooks.stopAfter(frame)) break;
        }
    }
    ReleaseAllFonts();
    ReleaseAllImages();
    ReleaseAllSounds();
    KitShutdown();
    return result;
}
