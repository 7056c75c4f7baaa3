// The runner's --bench figures: the wall time of each frame's Update, Draw
// and Present, by scene and at each hand-over, the time to the first frame
// and the CPU per frame once start-up's decoding is past.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

class AbstractScene;

class FrameBench {
public:
    explicit FrameBench(std::chrono::steady_clock::time_point programStart) : programStart_(programStart) {}

    // Before the scene's Update in a frame.
    void SceneUpdating(const AbstractScene& scene);
    void FrameStarting() { frameStart_ = std::chrono::steady_clock::now(); }
    // After the frame at (counted over every game run so far) was shown.
    void FrameShown(long at);
    // A new game starts: its first scene is no hand-over.
    void GameStarting() { scene_ = nullptr; }

    void Print() const;

private:
    // CPU per frame and frames a second are counted from this frame on, past
    // start-up's decoding and the title's fade-in.
    static constexpr long kCpuFrom = 120;

    std::chrono::steady_clock::time_point programStart_;
    std::chrono::steady_clock::time_point frameStart_;
    std::vector<double> frameMs_;
    // Wall time from the first frame's present to each frame's: what the player
    // sees, without the first scene's loading.
    std::vector<double> frameEndSeconds_;
    std::chrono::steady_clock::time_point firstFrameShown_, wallAtFrom_, lastShown_;
    std::vector<int> frameScene_;  // SceneKindOf each measured frame's scene before its Update
    int sceneNow_ = -1;
    const AbstractScene* scene_ = nullptr;
    std::vector<size_t> handOvers_;  // measured frames whose Update made the next scene
    double firstFrameMs_ = -1;
    double cpuAtFrom_ = -1;
    long lastFrame_ = 0;
};
