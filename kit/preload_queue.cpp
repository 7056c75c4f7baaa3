#include "kit/preload_queue.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "kit/backend.h"

namespace kit {
namespace {

size_t HashOf(const std::vector<uint8_t>& bytes) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool preloadBetweenFrames = !backend::HasThreads();
// The queues with files left to work on between frames, oldest first; they
// exist only where there are no threads, so only the game's thread sees them.
std::vector<PreloadQueue*> waitingForFrames;

}  // namespace

void SetPreloadingBetweenFrames(bool betweenFrames) { preloadBetweenFrames = betweenFrames; }

void PreloadBetweenFrames() {
    while (!waitingForFrames.empty()) {
        PreloadQueue* queue = waitingForFrames.front();
        auto next = std::find_if(queue->queued_.begin() + static_cast<std::ptrdiff_t>(queue->finished_),
                                 queue->queued_.end(), [](const PreloadQueue::Queued& q) { return !q.done; });
        if (next != queue->queued_.end()) {
            // One step a frame: a picture's decoding is the longest there is to give.
            queue->Step(static_cast<size_t>(next - queue->queued_.begin()));
            return;
        }
        waitingForFrames.erase(waitingForFrames.begin());
    }
}

bool PreloadQueue::Step(size_t index) {
    if (work_(files_[index], index)) return false;
    queued_[index].done = true;
    while (finished_ < queued_.size() && queued_[finished_].done) ++finished_;
    if (finished_ == queued_.size()) Stop();
    return true;
}

void PreloadQueue::Start(std::vector<std::vector<uint8_t>> files, Work work) {
    Stop();
    stop_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.clear();
        for (const std::vector<uint8_t>& file : files) queued_.push_back({file.size(), HashOf(file)});
        finished_ = 0;
    }
    if (preloadBetweenFrames) {
        files_ = std::move(files);
        work_ = std::move(work);
        if (std::find(waitingForFrames.begin(), waitingForFrames.end(), this) == waitingForFrames.end())
            waitingForFrames.push_back(this);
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
            while (!stop_.load(std::memory_order_relaxed) && work(files[i], i)) {
            }
            if (stop_.load(std::memory_order_relaxed)) break;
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
    if (work_) {
        // Nothing works alongside: the load's file is worked on now, as its turn would have.
        for (size_t i = finished_; i < queued_.size(); ++i) {
            if (queued_[i].done || queued_[i].size != bytes.size() || queued_[i].hash != HashOf(bytes)) continue;
            while (!Step(i)) {
            }
            return;
        }
        return;
    }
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
    while (work_ && finished_ < queued_.size()) Step(finished_);
    if (worker_.joinable()) worker_.join();
}

void PreloadQueue::Stop() {
    stop_ = true;
    if (work_) {
        finished_ = queued_.size();
        files_.clear();
        work_ = nullptr;
        std::erase(waitingForFrames, this);
    }
    Wait();
}

}  // namespace kit
