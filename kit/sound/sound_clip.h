// Decoded sound: interleaved stereo 16-bit PCM at the mixer's rate. A long
// clip is filled by a decoding thread while the mixer already plays its
// beginning, so the storage is allocated once and never moves.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kit {

constexpr int kMixRate = 48000;
constexpr int kMixChannels = 2;

class SoundClip final {
public:
    // capacityFrames bounds what the decoder may write; expectedFrames is the
    // length the mixer works with until the decoder reports the exact one.
    SoundClip(size_t capacityFrames, size_t expectedFrames)
        // Left uninitialised: minutes of music would otherwise be written
        // twice, the first time in the frame that loads them.
        : samples_(new int16_t[capacityFrames * kMixChannels]),
          capacity_(capacityFrames),
          length_(std::min(expectedFrames, capacityFrames)) {}

    // ---- mixer side (any thread) ----
    const int16_t* Samples() const { return samples_.get(); }
    size_t ReadyFrames() const { return ready_.load(std::memory_order_acquire); }
    size_t LengthFrames() const { return length_.load(std::memory_order_acquire); }
    bool Complete() const { return complete_.load(std::memory_order_acquire); }

    // ---- decoder side (one thread at a time) ----
    size_t CapacityFrames() const { return capacity_; }
    int16_t* WritableFrame(size_t frame) { return samples_.get() + frame * kMixChannels; }
    // Frames [0, readyFrames) are written and may be mixed.
    void Publish(size_t readyFrames) { ready_.store(std::min(readyFrames, capacity_), std::memory_order_release); }
    void Finish(size_t finalFrames) {
        finalFrames = std::min(finalFrames, capacity_);
        ready_.store(finalFrames, std::memory_order_release);
        length_.store(finalFrames, std::memory_order_release);
        complete_.store(true, std::memory_order_release);
    }

private:
    std::unique_ptr<int16_t[]> samples_;
    size_t capacity_;
    std::atomic<size_t> ready_{0};
    std::atomic<size_t> length_;
    std::atomic<bool> complete_{false};
};

}  // namespace kit
