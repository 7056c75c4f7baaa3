#include "kit/sound/sound.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "kit/backend.h"
#include "kit/bytes_keyed_store.h"
#include "kit/clock.h"
#include "kit/files.h"
#include "kit/handles.h"
#include "kit/kit.h"
#include "kit/log.h"
#include "kit/sound/mp3_decoder.h"
#include "kit/platform.h"
#include "kit/preload_queue.h"
#include "kit/sound/sound_mixer.h"
#include "kit/store_load.h"

namespace kit {
namespace {

// A thread asked to stop and joined when it goes: the part of std::jthread
// used here, which the browser build's C++ library lacks.
class StopFlag {
public:
    explicit StopFlag(std::shared_ptr<std::atomic<bool>> flag) : flag_(std::move(flag)) {}
    bool stop_requested() const { return flag_->load(std::memory_order_relaxed); }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

class StoppingThread {
public:
    StoppingThread() = default;
    template <typename Work>
    explicit StoppingThread(Work work) : stop_(std::make_shared<std::atomic<bool>>(false)) {
        thread_ = std::thread([work = std::move(work), flag = StopFlag(stop_)]() mutable { work(flag); });
    }
    StoppingThread& operator=(StoppingThread&& other) noexcept {
        Stop();
        thread_ = std::move(other.thread_);
        stop_ = std::move(other.stop_);
        return *this;
    }
    ~StoppingThread() { Stop(); }

private:
    void Stop() {
        if (!thread_.joinable()) return;
        stop_->store(true, std::memory_order_relaxed);
        thread_.join();
    }
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> stop_;
};

// A load decodes this much before it returns; a thread decodes the rest,
// far faster than it plays, so the frame that loads music stays short even
// on a busy machine.
constexpr size_t kFramesDecodedByLoad = kMixRate / 10;
constexpr size_t kFramesPerBackgroundStep = kMixRate;
// About 21 ms a callback at 48 kHz: short enough for effects to feel
// immediate, long enough not to starve under PulseAudio or PipeWire.
constexpr int kDeviceBufferFrames = 1024;

// A decoded file, shared by every handle loaded from the same bytes and kept
// a while after the last one goes (see DecodedSounds).
struct DecodedSound {
    std::unique_ptr<SoundClip> clip;
    // Where there are no threads: the rest of the file, decoded a slice a frame.
    std::unique_ptr<Mp3Decoder> rest;
    // Declared last so it stops and joins before the clip it fills goes.
    StoppingThread decoder;
};

// Without threads the rest of each file is decoded between frames, a slice
// at a time, far faster than it plays (a whole file at its load froze the
// picture for a quarter of a second at the stage's music).
bool decodeBetweenFrames = !backend::HasThreads();
constexpr size_t kFramesPerSlice = kMixRate / 2;
// The preloading helper adds to it too.
std::mutex decodingBetweenFramesMutex;
std::vector<std::weak_ptr<DecodedSound>> decodingBetweenFrames;

struct LoadedSound {
    std::shared_ptr<DecodedSound> decoded;
};

// Counted on whichever thread decodes, the game's or the preloader's.
std::atomic<size_t> filesDecoded{0};

// Decodes the start of a file before it returns and leaves the rest to a
// thread of its own; null (and why) when the bytes are no sound.
std::shared_ptr<DecodedSound> StartDecoding(std::vector<uint8_t> bytes, std::string* why) {
    std::unique_ptr<Mp3Decoder> decoder = Mp3Decoder::Open(std::move(bytes), why);
    if (!decoder) return nullptr;
    filesDecoded.fetch_add(1, std::memory_order_relaxed);
    const size_t expected = decoder->ExpectedFrames();
    auto decoded = std::make_shared<DecodedSound>();
    // Room for a resampler that gives a few frames more than the exact ratio.
    decoded->clip = std::make_unique<SoundClip>(expected + expected / 64 + 8192, expected);
    SoundClip* clip = decoded->clip.get();
    if (!decoder->DecodeMore(*clip, kFramesDecodedByLoad)) return decoded;
    if (decodeBetweenFrames) {
        decoded->rest = std::move(decoder);
        std::lock_guard<std::mutex> lock(decodingBetweenFramesMutex);
        decodingBetweenFrames.push_back(decoded);
    } else {
        decoded->decoder = StoppingThread([d = std::move(decoder), clip](StopFlag stop) {
            while (!stop.stop_requested() && d->DecodeMore(*clip, kFramesPerBackgroundStep)) {
            }
        });
    }
    return decoded;
}

// Starts decoding the sounds of later scenes on a helper thread while an
// earlier scene plays, one file after the other. The game thread takes what
// is done into its store (DecodedSounds is the game thread's alone) at its
// next load, and a load of a file still queued waits for it rather than
// decoding it a second time alongside.
class SoundPreloader final {
public:
    struct Done {
        std::vector<uint8_t> bytes;
        std::shared_ptr<DecodedSound> sound;  // null: not a sound; its load says why
        std::string stamp;
    };

    ~SoundPreloader() { Stop(); }

    // stamps[i] is what files[i] was read under.
    void Start(std::vector<std::vector<uint8_t>> files, std::vector<std::string> stamps) {
        Stop();
        queue_.Start(std::move(files), [this, stamps = std::move(stamps)](std::vector<uint8_t>& file, size_t i) {
            std::vector<uint8_t> kept = file;
            std::string why;
            std::shared_ptr<DecodedSound> sound = StartDecoding(std::move(file), &why);
            std::lock_guard<std::mutex> lock(mutex_);
            done_.push_back({std::move(kept), std::move(sound), stamps[i]});
        });
    }

    void WaitFor(const std::vector<uint8_t>& bytes) { queue_.WaitFor(bytes); }

    std::vector<Done> TakeDone() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(done_, {});
    }

    void Wait() { queue_.Wait(); }

    void Stop() {
        queue_.Stop();
        std::lock_guard<std::mutex> lock(mutex_);
        done_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<Done> done_;
    // Last, so its helper is joined before what it fills goes.
    PreloadQueue queue_;
};

// Sounds decoded lately, kept by the bytes of their file: every stage loads
// the same music and bomb again, and decoding their start in the frame of the
// hand-over cost milliseconds. Game thread only.
using DecodedSounds = BytesKeyedStore<NoVariant, std::shared_ptr<DecodedSound>>;

size_t CostOf(const DecodedSound& sound) {
    return sound.clip->CapacityFrames() * kMixChannels * sizeof(int16_t);
}

class AudioSystem final {
public:
    ~AudioSystem() { Stop(); }

    void Start(bool withDevice) {
        if (started_ && (device_ != 0) == withDevice) return;
        CloseDevice();
        if (withDevice) OpenDevice();
        started_ = true;
        lastSyncMs_ = ClockNowMsExact();
    }
    void StartIfNeeded() {
        if (!started_) Start(!Headless() && !UsingVirtualClock());
    }
    void Stop() {
        preloader_.Stop();
        ReleaseAll();
        decoded_.Clear();
        CloseDevice();
        started_ = false;
    }
    bool DeviceOpen() const { return device_ != 0; }

    int Load(const char* path, int buffers);
    void Preload(const std::vector<std::string>& paths);
    void WaitForPreloads() {
        preloader_.Wait();
        KeepPreloaded();
    }
    // The handle ends at once; a play once that is sounding finishes first,
    // so a scene can play its sound in the frame it hands over.
    bool Release(int handle) {
        if (!sounds_.Owns(handle)) return false;
        ReapFinished();
        const int drainId = nextDrainId_;
        nextDrainId_ = nextDrainId_ == INT_MIN ? -1 : nextDrainId_ - 1;
        if (mixer_.Retire(handle, drainId)) {
            draining_.push_back(Draining{drainId, sounds_.Take(handle)});
            return true;
        }
        return sounds_.Release(handle);  // the device no longer reads the clip
    }
    void ReleaseAll() {
        mixer_.RemoveAll();  // the device no longer reads any clip...
        draining_.clear();   // ...before they are freed
        sounds_.ReleaseAll();
    }
    LoadedSound* Get(int handle) const { return sounds_.Get(handle); }
    int LiveCount() const { return sounds_.LiveCount(); }
    SoundMixer& Mixer() { return mixer_; }
    DecodedSounds& Decoded() { return decoded_; }
    size_t FilesDecoded() const { return filesDecoded.load(std::memory_order_relaxed); }

    // Without a device, plays move on by the time the kit's clock has passed
    // since the last look; a clock that jumped back just restarts the count.
    void SyncToClock() {
        if (device_ != 0) return;
        double now = ClockNowMsExact();
        if (now > lastSyncMs_) {
            auto framesAt = [](double ms) { return static_cast<long long>(std::floor(ms * kMixRate / 1000.0)); };
            long long frames = framesAt(now) - framesAt(lastSyncMs_);
            if (frames > 0) mixer_.Advance(static_cast<size_t>(frames));
        }
        lastSyncMs_ = now;
    }

    // Frees the released sounds whose last play has ended.
    void ReapFinished() {
        std::erase_if(draining_, [this](const Draining& d) {
            if (mixer_.IsPlaying(d.id)) return false;
            mixer_.RemoveSound(d.id);
            return true;
        });
    }
    size_t DrainingCount() const { return draining_.size(); }

private:
    static void Callback(void* self, Uint8* stream, int bytes) {
        static_cast<AudioSystem*>(self)->mixer_.Mix(reinterpret_cast<int16_t*>(stream),
                                                     static_cast<size_t>(bytes) / (sizeof(int16_t) * kMixChannels));
    }

    void OpenDevice() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log("no sound output: %s", SDL_GetError());
            return;
        }
        SDL_AudioSpec want{};
        want.freq = kMixRate;
        want.format = AUDIO_S16SYS;
        want.channels = kMixChannels;
        want.samples = kDeviceBufferFrames;
        want.callback = Callback;
        want.userdata = this;
        // No changes allowed: SDL converts if the hardware wants another format.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device_ == 0) {
            Log("no sound output: %s", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        SDL_PauseAudioDevice(device_, 0);
    }

    void CloseDevice() {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_ = 0;
    }

    struct Draining {
        int id;  // in the mixer; negative, so never a handle
        std::unique_ptr<LoadedSound> sound;
    };

    void KeepPreloaded() {
        for (SoundPreloader::Done& done : preloader_.TakeDone())
            if (done.sound) {
                const size_t cost = CostOf(*done.sound);
                decoded_.Keep(std::move(done.bytes), {}, std::move(done.sound), cost, done.stamp);
            }
    }

    SoundMixer mixer_;
    DecodedSounds decoded_{kDefaultDecodedSoundBudget};
    // After the store, so it stops before the store goes.
    SoundPreloader preloader_;
    HandleTable<LoadedSound> sounds_{HandleKind::Sound};
    std::vector<Draining> draining_;
    int nextDrainId_ = -1;
    SDL_AudioDeviceID device_ = 0;
    bool started_ = false;
    double lastSyncMs_ = 0.0;
};

int AudioSystem::Load(const char* path, int buffers) {
    StartIfNeeded();
    ReapFinished();
    KeepPreloaded();
    auto sound = std::make_unique<LoadedSound>();
    struct Steps {
        AudioSystem& audio;
        const char* path;
        std::shared_ptr<DecodedSound> FindStamped(const std::string& stamp) {
            const auto* decoded = audio.decoded_.FindStamped(stamp, {});
            return decoded ? *decoded : nullptr;
        }
        bool Read(const char* file, std::vector<uint8_t>* bytes) { return ReadFile(file, bytes); }
        void WaitForPreloader(const std::vector<uint8_t>& bytes) {
            audio.preloader_.WaitFor(bytes);
            audio.KeepPreloaded();
        }
        std::shared_ptr<DecodedSound> FindMade(const std::vector<uint8_t>& bytes, const std::string& stamp) {
            const auto* decoded = audio.decoded_.Find(bytes, {});
            if (!decoded) return nullptr;
            audio.decoded_.AddStamp(bytes, {}, stamp);
            return *decoded;
        }
        std::shared_ptr<DecodedSound> Make(std::vector<uint8_t> bytes, const std::string& stamp) {
            std::vector<uint8_t> kept = bytes;
            std::string why;
            std::shared_ptr<DecodedSound> decoded = StartDecoding(std::move(bytes), &why);
            if (!decoded) {
                Log("cannot load sound %s: %s", path, why.c_str());
                return nullptr;
            }
            audio.decoded_.Keep(std::move(kept), {}, decoded, CostOf(*decoded), stamp);
            return decoded;
        }
    } steps{*this, path};
    sound->decoded = LoadThroughStore(path, steps);
    if (!sound->decoded) return -1;
    const SoundClip* clip = sound->decoded->clip.get();
    int handle = sounds_.Add(std::move(sound));
    if (handle < 0) {
        Log("cannot load sound %s: too many sounds loaded", path);
        return -1;
    }
    mixer_.AddSound(handle, clip, buffers);
    return handle;
}

void AudioSystem::Preload(const std::vector<std::string>& paths) {
    StartIfNeeded();
    KeepPreloaded();
    std::vector<std::vector<uint8_t>> files;
    std::vector<std::string> stamps;
    for (const std::string& path : paths) {
        std::string stamp = FileStamp(path.c_str());
        if (decoded_.FindStamped(stamp, {})) continue;
        std::vector<uint8_t> bytes;
        std::string why;  // told by the load that needs the sound
        if (!CurrentFileLayer().ReadAll(path, &bytes, &why)) continue;
        if (decoded_.Contains(bytes, {})) {
            decoded_.AddStamp(bytes, {}, stamp);
            continue;
        }
        files.push_back(std::move(bytes));
        stamps.push_back(std::move(stamp));
    }
    preloader_.Start(std::move(files), std::move(stamps));
}

AudioSystem& Audio() {
    static AudioSystem audio;
    return audio;
}

}  // namespace

void StartAudio(bool withDevice) { Audio().Start(withDevice); }

bool StartSoundOutput() {
    Audio().Start(!Headless());
    return Headless() || Audio().DeviceOpen();
}
void StopSoundOutput() { Audio().Stop(); }

bool AudioDeviceOpen() { return Audio().DeviceOpen(); }
bool ReleaseSoundHandle(int handle) { return Audio().Release(handle); }
size_t ReleasedSoundsStillPlaying() {
    Audio().SyncToClock();
    Audio().ReapFinished();
    return Audio().DrainingCount();
}
void PullMixedAudio(int16_t* out, size_t frames) { Audio().Mixer().Mix(out, frames); }

int LiveSoundCount() { return Audio().LiveCount(); }
size_t SoundFilesDecoded() { return Audio().FilesDecoded(); }
void SetDecodedSoundBudget(size_t bytes) { Audio().Decoded().SetBudget(bytes); }

void PreloadSounds(const std::vector<std::string>& paths) { Audio().Preload(paths); }
void WaitForPreloadedSounds() { Audio().WaitForPreloads(); }

void SetSoundDecodingBetweenFrames(bool betweenFrames) { decodeBetweenFrames = betweenFrames; }

void DecodeSoundsBetweenFrames() {
    std::lock_guard<std::mutex> lock(decodingBetweenFramesMutex);
    // The oldest load first: it is the one playing soonest.
    while (!decodingBetweenFrames.empty()) {
        std::shared_ptr<DecodedSound> sound = decodingBetweenFrames.front().lock();
        if (sound && sound->rest && sound->rest->DecodeMore(*sound->clip, kFramesPerSlice)) return;
        if (sound) sound->rest.reset();
        decodingBetweenFrames.erase(decodingBetweenFrames.begin());
    }
}

bool SoundFullyDecoded(int handle) {
    LoadedSound* s = Audio().Get(handle);
    return s && s->decoded->clip->Complete();
}

}  // namespace kit

int LoadSoundFile(const char* path, int buffers, int /*unionHandle: always -1 in the game*/) {
    if (!path) return -1;
    return kit::Audio().Load(path, buffers);
}

int PlaySound(int handle, int playType, int fromTop) {
    kit::AudioSystem& audio = kit::Audio();
    if (!audio.Get(handle) || (playType != kPlayOnce && playType != kPlayLoop)) return -1;
    audio.SyncToClock();
    audio.Mixer().Play(handle, playType == kPlayLoop, fromTop != 0);
    return 0;
}

int IsSoundPlaying(int handle) {
    kit::AudioSystem& audio = kit::Audio();
    if (!audio.Get(handle)) return -1;
    audio.SyncToClock();
    return audio.Mixer().IsPlaying(handle) ? 1 : 0;
}

int StopSound(int handle, int) {
    kit::AudioSystem& audio = kit::Audio();
    if (!audio.Get(handle)) return -1;
    audio.SyncToClock();
    audio.Mixer().Stop(handle);
    return 0;
}

int SetSoundVolume(int volume, int handle) {
    kit::AudioSystem& audio = kit::Audio();
    if (!audio.Get(handle)) return -1;
    audio.SyncToClock();
    audio.Mixer().SetVolume(handle, volume);
    return 0;
}

int ReleaseSound(int handle) { return kit::ReleaseSoundHandle(handle) ? 0 : -1; }

int ReleaseAllSounds() {
    kit::Audio().ReleaseAll();
    return 0;
}
