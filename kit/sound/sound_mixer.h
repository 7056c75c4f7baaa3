// Mixes every play of every loaded sound into the 48 kHz stereo stream the
// device plays. Play positions move only by Mix, or by Advance when no device
// pulls (the kit then follows its clock), so a play ends at the same instant of
// the audio timeline either way. Thread-safe: the device's callback mixes
// while the game thread plays and stops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "kit/sound/sound_clip.h"

namespace kit {

// The volume curve: 255 is the nominal level (the samples pass unchanged),
// 0 is silent, and the gain is (volume / 255) squared, which tracks loudness
// better than a straight line: 128 is about -12 dB, 400 (the bomb) about
// +7.8 dB. Volumes above 510 (+12 dB) count as 510. As a 4.12 fixed-point gain.
constexpr int kNominalVolume = 255;
constexpr int kMaxVolume = 510;
constexpr int kUnityGain = 1 << 12;
int GainForVolume(int volume);

class SoundMixer final {
public:
    // buffers: how many plays of the sound may sound at once (at least 1).
    void AddSound(int id, const SoundClip* clip, int buffers);
    void RemoveSound(int id);
    // Moves the sound's plays to newId (an id no sound has) with its loops
    // stopped, so that a play once may finish after its handle is gone. True
    // when something still sounds there; false, with nothing kept, otherwise.
    bool Retire(int id, int newId);
    void RemoveAll();

    // fromTop: a new play from the start, or the oldest play restarted when
    // all buffers sound. Otherwise a sound already sounding goes on untouched
    // and a silent one resumes where StopSound left it (its start if never
    // stopped). False for an unknown id.
    bool Play(int id, bool loop, bool fromTop);
    void Stop(int id);
    bool IsPlaying(int id) const;
    void SetVolume(int id, int volume);

    // Adds every play into out (interleaved stereo, frames long) and moves the
    // plays on. A sum that would pass kLimiterCeiling is turned down smoothly
    // (see Limit), so no mix of sounds clips; quieter mixes pass unchanged.
    // A play that reaches what its decoder has not written yet waits there.
    void Mix(int16_t* out, size_t frames);
    // Moves the plays on by frames without producing sound; time alone
    // counts here, as on the clock nothing waits for a decoder.
    void Advance(size_t frames);

private:
    struct Voice {
        bool active = false;
        bool loop = false;
        size_t position = 0;
        uint64_t order = 0;  // when it started; the smallest is the oldest
    };
    struct Channel {
        const SoundClip* clip = nullptr;
        int gain = kUnityGain;
        size_t resumeAt = 0;
        std::vector<Voice> voices;
    };

    // -1 dBFS: the loudest sample the mix ever sends to the device.
    static constexpr double kLimiterCeiling = 29204.0;

    void Limit(const int32_t* sum, int16_t* out, size_t frames);
    static void MixVoice(const Channel& c, Voice& v, int32_t* sum, size_t frames);

    mutable std::mutex mutex_;
    std::unordered_map<int, Channel> channels_;
    uint64_t playCount_ = 0;
    double limiterGain_ = 1.0;  // the sum's gain, 1 when nothing was too loud lately
    int limiterHold_ = 0;       // frames before the gain may rise again
};

}  // namespace kit
