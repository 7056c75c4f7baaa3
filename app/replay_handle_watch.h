// What random play checks and tells over a long run: how often each scene was
// entered, that every return to the title finds the same handles live as the
// first time (nothing leaked by the scenes in between), and how resident
// memory moves once warmed up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/replay_scenes.h"

class AbstractScene;

class HandleWatch {
public:
    explicit HandleWatch(long frameLimit);

    // Before the scene's Update in frame at; false (with a line on stderr)
    // when it is the title holding other handles than the first time.
    bool SceneUpdating(const AbstractScene& scene, long at);
    void FrameShown(long at);
    // A new game starts: its first scene is entered anew.
    void GameStarting() { scene_ = nullptr; }

    void Print(uint64_t seed, int games, bool failed) const;

private:
    struct HandleCounts {
        int images = 0, sounds = 0, fonts = 0;
        bool operator==(const HandleCounts&) const = default;
    };
    static HandleCounts LiveHandles();

    const AbstractScene* scene_ = nullptr;
    long sceneEntries_[kSceneKindCount] = {};
    bool haveTitleHandles_ = false;
    HandleCounts titleHandles_;
    long titleChecks_ = 0;
    const long warmUp_;
    double residentAfterWarmUp_ = 0, residentLeast_ = 0, residentMost_ = 0;
};
