// One helper thread that works through a list of files' bytes in order, for
// the preloaders of pictures and sounds. A load of a file still queued waits
// for its turn rather than doing the same work a second time alongside.
// Where there are no threads the files are worked through one at a time
// between frames instead (PreloadBetweenFrames), and a load of a file still
// queued does its work at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kit {

class PreloadQueue final {
public:
    // Runs on the helper, for each file in order until it returns false;
    // index is the file's place. A file's work done in steps (true: more to
    // come) lets a queue without threads spread it over frames.
    using Work = std::function<bool(std::vector<uint8_t>& bytes, size_t index)>;

    ~PreloadQueue() { Stop(); }

    // Stops any earlier run first.
    void Start(std::vector<std::vector<uint8_t>> files, Work work);

    // Until the helper is done with the file of these bytes, when it is
    // among those still to come.
    void WaitFor(const std::vector<uint8_t>& bytes);

    // Until every file is done with.
    void Wait();

    // Stops after the file in hand.
    void Stop();

private:
    struct Queued {
        size_t size;
        size_t hash;
        bool done = false;
    };
    friend void PreloadBetweenFrames();
    // Without threads: a step of the file at index, on the calling thread;
    // whether the file is done with.
    bool Step(size_t index);

    std::atomic<bool> stop_{false};
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Queued> queued_;  // in working order
    size_t finished_ = 0;         // how many of them are done with
    // Without threads: what the helper would have been handed.
    std::vector<std::vector<uint8_t>> files_;
    Work work_;
};

// Takes the next step of the oldest queue with files left, where there are
// no threads; the kit calls it once a frame is presented.
void PreloadBetweenFrames();
// Whether queues started from now on work between frames (the default where
// there are no threads); for tests.
void SetPreloadingBetweenFrames(bool betweenFrames);

}  // namespace kit
