#include "kit/preload_queue.h"

#include <string_view>
#include <utility>

#include "kit/backend.h"

namespace kit {
namespace {

size_t HashOf(const std::vector<uint8_t>& bytes) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

void PreloadQueue::Start(std::vector<std::vector<uint8_t>> files, Work work) {
    Stop();
    stop_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.clear();
        for (const std::vector<uint8_t>& file : files) queued_.push_back({file.size(), HashOf(file)});
        finished_ = 0;
    }
    if (!backend::HasThreads()) {
        // No helper: nothing is queued, and each load decodes its own file when it comes.
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.clear();
        return;
    }
    worker_ = std::thread([this, files = std::move(files), work = std::move(work)]() mutable {
        // Work done ahead yields to the frame: on two cores the helper, the
        // decoders it starts (they inherit this) and the frame thread would
        // otherwise share the cores evenly, and the title's first frames ran
        // 20-30 ms instead of under 16. The frame thread sleeps half of every
        // frame, so the work still finishes well before the next scene; a
        // load that needs it waits for it.
        backend::LowerThisThreadsPriority();
        for (size_t i = 0; i < files.size(); ++i) {
            if (stop_.load(std::memory_order_relaxed)) break;
            work(files[i], i);
            std::lock_guard<std::mutex> lock(mutex_);
            ++finished_;
            changed_.notify_all();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = queued_.size();
        changed_.notify_all();
    });
}

void PreloadQueue::WaitFor(const std::vector<uint8_t>& bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Hashed only when a queued file has the same size. Two files that only
    // share size and hash would cost a needless wait, never a wrong result.
    bool hashed = false;
    size_t hash = 0;
    for (size_t i = finished_; i < queued_.size(); ++i) {
        if (queued_[i].size != bytes.size()) continue;
        if (!hashed) hash = HashOf(bytes), hashed = true;
        if (queued_[i].hash != hash) continue;
        changed_.wait(lock, [&] { return finished_ > i; });
        return;
    }
}

void PreloadQueue::Wait() {
    if (worker_.joinable()) worker_.join();
}

void PreloadQueue::Stop() {
    stop_ = true;
    Wait();
}

}  // namespace kit
