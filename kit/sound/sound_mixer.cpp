#include "kit/sound/sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace kit {

int GainForVolume(int volume) {
    double v = std::clamp(volume, 0, kMaxVolume) / static_cast<double>(kNominalVolume);
    return static_cast<int>(std::lround(v * v * kUnityGain));
}

void SoundMixer::AddSound(int id, const SoundClip* clip, int buffers) {
    std::lock_guard<std::mutex> lock(mutex_);
    Channel& c = channels_[id];
    c = Channel{};
    c.clip = clip;
    c.voices.resize(static_cast<size_t>(std::max(buffers, 1)));
}

void SoundMixer::RemoveSound(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    channels_.erase(id);
}

bool SoundMixer::Retire(int id, int newId) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = channels_.find(id);
    if (it == channels_.end()) return false;
    Channel channel = std::move(it->second);
    channels_.erase(it);
    bool sounding = false;
    for (Voice& v : channel.voices) {
        if (v.loop) v.active = false;
        sounding = sounding || v.active;
    }
    if (sounding) channels_[newId] = std::move(channel);
    return sounding;
}

void SoundMixer::RemoveAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    channels_.clear();
}

bool SoundMixer::Play(int id, bool loop, bool fromTop) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = channels_.find(id);
    if (it == channels_.end()) return false;
    Channel& c = it->second;
    size_t start = 0;
    if (!fromTop) {
        for (const Voice& v : c.voices)
            if (v.active) return true;
        start = c.resumeAt < c.clip->LengthFrames() ? c.resumeAt : 0;
    }
    auto free = std::find_if(c.voices.begin(), c.voices.end(), [](const Voice& v) { return !v.active; });
    Voice& v = free != c.voices.end()
                   ? *free
                   : *std::min_element(c.voices.begin(), c.voices.end(),
                                       [](const Voice& a, const Voice& b) { return a.order < b.order; });
    v = Voice{true, loop, start, ++playCount_};
    c.resumeAt = 0;
    return true;
}

void SoundMixer::Stop(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = channels_.find(id);
    if (it == channels_.end()) return;
    Channel& c = it->second;
    const Voice* newest = nullptr;
    for (const Voice& v : c.voices)
        if (v.active && (!newest || v.order > newest->order)) newest = &v;
    if (newest) c.resumeAt = newest->position;
    for (Voice& v : c.voices) v.active = false;
}

bool SoundMixer::IsPlaying(int id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = channels_.find(id);
    if (it == channels_.end()) return false;
    return std::any_of(it->second.voices.begin(), it->second.voices.end(), [](const Voice& v) { return v.active; });
}

void SoundMixer::SetVolume(int id, int volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = channels_.find(id);
    if (it != channels_.end()) it->second.gain = GainForVolume(volume);
}

void SoundMixer::Mix(int16_t* out, size_t frames) {
    constexpr size_t kChunk = 1024;
    int32_t sum[kChunk * kMixChannels];
    std::lock_guard<std::mutex> lock(mutex_);
    while (frames > 0) {
        size_t n = std::min(frames, kChunk);
        std::fill(sum, sum + n * kMixChannels, 0);
        for (auto& [id, c] : channels_)
            for (Voice& v : c.voices)
                if (v.active) MixVoice(c, v, sum, n);
        Limit(sum, out, n);
        out += n * kMixChannels;
        frames -= n;
    }
}

void SoundMixer::Limit(const int32_t* sum, int16_t* out, size_t frames) {
    // A peak over the ceiling takes the gain down at once (no look-ahead, so
    // nothing is delayed); the gain then holds for 20 ms, so a loud tone keeps
    // its shape from one peak to the next, and creeps back over about 80 ms.
    // A burst of sounds dips the whole mix a little instead of flattening its
    // peaks into a crackle. Both channels share one gain so the image holds.
    constexpr int kHoldFrames = kMixRate / 50;
    const double release = 1.0 - std::exp(-1.0 / (0.08 * kMixRate));
    double gain = limiterGain_;
    int hold = limiterHold_;
    for (size_t f = 0; f < frames; ++f) {
        const int32_t* s = sum + f * kMixChannels;
        const int32_t peak = std::max(std::abs(s[0]), std::abs(s[1]));
        if (hold > 0) {
            --hold;
        } else {
            // Snapped to exactly 1 once within 0.01 % (a step far below
            // hearing), so quiet mixes come out bit for bit.
            gain = gain > 1.0 - 1e-4 ? 1.0 : gain + (1.0 - gain) * release;
        }
        // A peak that reaches the ceiling (not only one past it) holds the
        // gain again, so a steady loud sound gets one steady gain.
        if (peak * gain > kLimiterCeiling - 1.0) {
            gain = std::min(gain, kLimiterCeiling / peak);
            hold = kHoldFrames;
        }
        for (int ch = 0; ch < kMixChannels; ++ch)
            out[f * kMixChannels + ch] = static_cast<int16_t>(std::lround(s[ch] * gain));
    }
    limiterGain_ = gain;
    limiterHold_ = hold;
}

void SoundMixer::MixVoice(const Channel& c, Voice& v, int32_t* sum, size_t frames) {
    // Complete first: once it reads true, length and ready are final.
    const bool complete = c.clip->Complete();
    const size_t length = c.clip->LengthFrames();
    const size_t ready = complete ? length : c.clip->ReadyFrames();
    const int16_t* samples = c.clip->Samples();
    size_t done = 0;
    while (done < frames) {
        if (v.position >= ready) {
            // A decoder that fell behind is waited for in silence, so music
            // never skips its beginning on a busy machine.
            if (!complete || !v.loop || length == 0) break;
            v.position = 0;
        }
        size_t run = std::min(frames - done, ready - v.position);
        const int16_t* s = samples + v.position * kMixChannels;
        int32_t* d = sum + done * kMixChannels;
        for (size_t i = 0; i < run * kMixChannels; ++i) d[i] += (s[i] * c.gain) >> 12;
        v.position += run;
        done += run;
    }
    if (complete && (length == 0 || (!v.loop && v.position >= length))) v.active = false;
}

void SoundMixer::Advance(size_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, c] : channels_) {
        const size_t length = c.clip->LengthFrames();
        for (Voice& v : c.voices) {
            if (!v.active) continue;
            if (length == 0) {
                v.active = false;
            } else if (v.loop) {
                v.position = (v.position % length + frames % length) % length;
            } else if (frames >= length - std::min(v.position, length)) {
                v.position = length;
                v.active = false;
            } else {
                v.position += frames;
            }
        }
    }
}

}  // namespace kit
