#include "kit/backend.h"
#include "kit/draw/row_bands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kit {
namespace {

// Below this many pixels, waking the helper costs more than it saves.
constexpr int64_t kSplitPixels = 16384;
// Small claims: a helper descheduled in the middle of its band then holds
// up only a sliver of a frame (a full screen is 68 bands of 16 rows).
constexpr int kMaxBands = 68;

struct Job {
    RowBandBody body;
    void* context;
    int rowFrom, rowTo, bands;
    std::atomic<int> nextBand{0};

    // Runs bands until none is left unclaimed.
    void Work() {
        for (int band; (band = nextBand.fetch_add(1)) < bands;) {
            int64_t rows = rowTo - rowFrom;
            int from = rowFrom + static_cast<int>(rows * band / bands);
            int to = rowFrom + static_cast<int>(rows * (band + 1) / bands);
            if (from < to) body(context, from, to);
        }
    }
};

class Helper {
public:
    ~Helper() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void Run(Job& job) {
        if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
        {
            std::lock_guard lock(mutex_);
            job_ = &job;
            state_ = State::Posted;
        }
        wake_.notify_all();
        job.Work();
        std::unique_lock lock(mutex_);
        if (state_ == State::Posted) {
            state_ = State::Idle;  // never picked up: take it back
        } else {
            wake_.wait(lock, [this] { return state_ == State::Idle; });
        }
        job_ = nullptr;
    }

private:
    enum class State { Idle, Posted, Taken };

    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || state_ == State::Posted; });
            if (stopping_) return;
            state_ = State::Taken;
            Job* job = job_;
            lock.unlock();
            job->Work();
            lock.lock();
            state_ = State::Idle;
            wake_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    Job* job_ = nullptr;
    State state_ = State::Idle;
    bool stopping_ = false;
};

// Measured on two cores, with and without the other core kept busy: the
// game's frames took less time with the helper in both cases.
unsigned Cores() { return backend::Cores(); }

bool helperEnabled = Cores() >= 2;

}  // namespace

void SetRowBandHelper(bool enabled) { helperEnabled = enabled && Cores() >= 2; }

void ForRowBands(int rowFrom, int rowTo, int64_t pixels, RowBandBody body, void* context) {
    if (rowFrom >= rowTo) return;
    if (pixels < kSplitPixels || rowTo - rowFrom < 2 || !helperEnabled) {
        body(context, rowFrom, rowTo);
        return;
    }
    static Helper helper;
    Job job{body, context, rowFrom, rowTo, std::min(kMaxBands, rowTo - rowFrom)};
    helper.Run(job);
}

}  // namespace kit
