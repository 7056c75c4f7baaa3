// One helper thread that works through a list of files' bytes in order, for
// the preloaders of pictures and sounds. A load of a file still queued waits
// for its turn rather than doing the same work a second time alongside.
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
    // Runs on the helper, once per file, in order; index is the file's place.
    using Work = std::function<void(std::vector<uint8_t>& bytes, size_t index)>;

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
    };

    std::atomic<bool> stop_{false};
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Queued> queued_;  // in working order
    size_t finished_ = 0;         // how many of them are done with
};

}  // namespace kit
