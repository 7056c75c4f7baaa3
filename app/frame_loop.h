// Start-up, the fixed-rate frame loop and shut-down of the game, shared by the
// game itself and the headless runner (which watches each frame).
#pragma once

#include <functional>

class AbstractScene;

constexpr double FramePeriod = 1000.0 / 60.0;

struct FrameHooks {
    // Before frame n's Update (n counts from 0).
    std::function<void(long n)> beforeUpdate;
    // The same moment, with the scene whose Update is about to run.
    std::function<void(long n, const AbstractScene& current)> beforeSceneUpdate;
    // After frame n was presented, before the wait for the next one.
    std::function<void(long n)> afterPresent;
    // True to stop after frame n (the headless runner's frame limit).
    std::function<bool(long n)> stopAfter;
};

struct FrameLoopResult {
    long frames = 0;          // frames whose Update ran
    bool sceneEnded = false;  // a scene's Update returned null
};

// Frame pacing, separated out so it can be tested with a test clock: advances
// nextFrameTime by one period and sleeps to it. A frame a little late waits
// not at all, so the next ones catch up; a frame very late, or a clock that
// went backwards, restarts the schedule from the current time.
void PaceFrame(double& nextFrameTime);
// PaceFrame's schedule without its sleep: the wait, in ms, before the next
// frame, given the clock's reading now (GetTickMs with its fraction).
double NextFrameWait(double& nextFrameTime, double now);

// Makes the kit's settings in the game's order; returns false when KitInit fails.
// startTime receives the first clock reading (kit::TickMsExact), taken before any setting.
// beforeKitInit runs once the settings are made (the data can be read) and
// before KitInit, so work can start alongside the window's creation.
bool StartGame(double* startTime, const std::function<void()>& beforeKitInit = {});

// Runs the frame loop with the manager's first scene made by makeFirstScene
// (constructed after KitInit), then releases every kit resource and shuts the
// kit down.
FrameLoopResult RunGame(double nextFrameTime, const std::function<AbstractScene*()>& makeFirstScene,
                        const FrameHooks& hooks = {});

// The same frames as RunGame, driven by the display's refresh (a browser
// page's, see kit/backend.h) instead of a loop that sleeps; onEnd runs once
// the game has ended and shut down. In a browser page it never returns (the
// page calls the frames once main's stack is gone); elsewhere it returns when
// the game has ended.
FrameLoopResult RunGameOnRefresh(double nextFrameTime, const std::function<AbstractScene*()>& makeFirstScene,
                                 const FrameHooks& hooks, std::function<void()> onEnd);
