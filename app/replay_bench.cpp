/*
 * Collects timings while the game runs and turns them into figures in Print. For each frame the
 * order is SceneUpdating and FrameStarting before the work, then FrameShown, which adds one entry
 * to each of three parallel vectors; an index therefore means the same frame in all of them, and
 * in handOvers_. Frame kCpuFrom also sets a baseline for the CPU and frame rate figures.
 */
#include "app/replay_bench.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include <sys/resource.h>

#include "app/frame_loop.h"
#include "app/replay_scenes.h"

namespace {

// Nearest rank, without interpolation: of five values p 0.5 gives index 0.5 * 4 + 0.5 = 2.5, cut
// to 2, the middle one; p 1.0 gives the largest. The vector is taken by value because sorting the
// caller's would break its match with the frame numbers.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(p * (values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// CPU time of the whole process (every thread) so far, in ms.
double CpuMs() {
    // User and system time added up over all threads, so with several busy threads it can grow
    // faster than the wall clock.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void FrameBench::SceneUpdating(const AbstractScene& scene) {
    sceneNow_ = SceneKindOf(scene);
    // The scene changed since the last call, so the frame measured last is the one whose Update
    // made it. With 51 frames measured that is index 50. After GameStarting scene_ is null and
    // nothing is recorded.
    if (scene_ && &scene != scene_ && !frameMs_.empty()) handOvers_.push_back(frameMs_.size() - 1);
    scene_ = &scene;
}

void FrameBench::FrameShown(long at) {
    const auto now = std::chrono::steady_clock::now();
    // Taken once this frame is done, so its own work is left out: the figures cover frame kCpuFrom
    // + 1 onwards.
    if (at == kCpuFrom) {
        cpuAtFrom_ = CpuMs();
        wallAtFrom_ = now;
    }
    lastFrame_ = at;
    lastShown_ = now;
    // Negative means no frame has been shown yet. Later games leave both values alone, so times
    // count from the first game's first frame.
    if (firstFrameMs_ < 0) {
        firstFrameMs_ = MsSince(programStart_);
        firstFrameShown_ = now;
    }
    frameMs_.push_back(MsSince(frameStart_));
    frameEndSeconds_.push_back(std::chrono::duration<double>(now - firstFrameShown_).count());
    frameScene_.push_back(sceneNow_);
}

void FrameBench::Print() const {
    std::printf("frame time (Update+Draw+Present) over %zu frames: median %.3f ms, p99 %.3f ms, worst %.3f ms\n",
                frameMs_.size(), Percentile(frameMs_, 0.5), Percentile(frameMs_, 0.99), Percentile(frameMs_, 1.0));
    // The slowest frames by number, to find them in the input script.
    std::vector<size_t> order(frameMs_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const size_t shown = std::min<size_t>(order.size(), 8);
    // Only the leading entries need to be in order. Indices are sorted, not times, so each time
    // can be printed with its frame number.
    std::partial_sort(order.begin(), order.begin() + shown, order.end(),
                      [&](size_t a, size_t b) { return frameMs_[a] > frameMs_[b]; });
    std::printf("slowest frames:");
    for (size_t i = 0; i < shown; ++i) std::printf(" %zu (%.1f ms)", order[i], frameMs_[order[i]]);
    std::printf("\n");
    // A frame counts for the scene whose Update ran in it, hand-overs to the leaving scene.
    for (size_t k = 0; k < kSceneKindCount; ++k) {
        std::vector<double> times;
        for (size_t i = 0; i < frameMs_.size(); ++i)
            if (frameScene_[i] == static_cast<int>(k)) times.push_back(frameMs_[i]);
        if (times.empty()) continue;
        std::printf("scene %s: %zu frames, median %.3f ms, p99 %.3f ms, worst %.3f ms, over 16.7 ms: %zu\n",
                    kSceneKindNames[k], times.size(), Percentile(times, 0.5), Percentile(times, 0.99),
                    Percentile(times, 1.0),
                    static_cast<size_t>(std::count_if(times.begin(), times.end(),
                                                      [](double ms) { return ms > FramePeriod; })));
    }
    // Each scene change, in the frame that made the next scene (and so loaded what it loads).
    std::printf("hand-over frames:");
    for (size_t i : handOvers_) {
        // The new scene is read from the following frame. If the run ended before that one was
        // shown, there is no entry and "?" is printed.
        const int to = i + 1 < frameScene_.size() ? frameScene_[i + 1] : -1;
        std::printf(" %zu %s>%s (%.1f ms, at %.3f s)", i, frameScene_[i] >= 0 ? kSceneKindNames[frameScene_[i]] : "?",
                    to >= 0 ? kSceneKindNames[to] : "?", frameMs_[i], frameEndSeconds_[i]);
    }
    std::printf("\n");
    std::printf("first frame shown %.1f ms after the program started\n", firstFrameMs_);
    // Fails when frame kCpuFrom was never shown or was the last, which would leave no frames to
    // divide by. A run ending at frame 720 spreads its cost over 600 frames.
    if (cpuAtFrom_ >= 0 && lastFrame_ > kCpuFrom) {
        const double frames = static_cast<double>(lastFrame_ - kCpuFrom);
        std::printf("CPU per frame (all threads, frames %ld to %ld): %.3f ms\n", kCpuFrom, lastFrame_,
                    (CpuMs() - cpuAtFrom_) / frames);
        std::printf("frames a second (frames %ld to %ld): %.1f\n", kCpuFrom, lastFrame_,
                    frames / std::chrono::duration<double>(lastShown_ - wallAtFrom_).count());
    }
}
