#include "kit/sound/mp3_decoder.h"

#include <mpg123.h>
#include <soxr.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "kit/file_kind.h"

namespace kit {

// mpg123 reads the file from our copy in memory, so the archive works, and the
// stream stays seekable, which mpg123 needs for the length data in the tag.
struct Mp3MemoryStream {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

namespace {

mpg123_ssize_t ReadMemory(void* handle, void* buffer, size_t bytes) {
    auto* s = static_cast<Mp3MemoryStream*>(handle);
    size_t n = std::min(bytes, s->size - s->pos);
    std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t SeekMemory(void* handle, off_t offset, int whence) {
    auto* s = static_cast<Mp3MemoryStream*>(handle);
    off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off_t>(s->pos) : static_cast<off_t>(s->size);
    off_t target = base + offset;
    if (target < 0 || target > static_cast<off_t>(s->size)) return -1;
    s->pos = static_cast<size_t>(target);
    return target;
}

struct Mpg123Deleter {
    void operator()(mpg123_handle* h) const { mpg123_delete(h); }
};
using Mpg123Ptr = std::unique_ptr<mpg123_handle, Mpg123Deleter>;

Mpg123Ptr NewHandle(std::string* why) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    Mpg123Ptr h(mpg123_new(nullptr, &err));
    if (!h) {
        *why = std::string("mpg123: ") + mpg123_plain_strerror(err);
        return nullptr;
    }
    // Gapless: the encoder's delay and padding go, so a loop meets itself
    // without a click or a gap.
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    mpg123_replace_reader_handle(h.get(), ReadMemory, SeekMemory, nullptr);
    return h;
}

std::string Describe(const char* format, long long a, long long b = 0) {
    char text[200];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// A frame header starts with eleven set bits; a cut file ends with one whose
// body is missing, while a tag after the last frame (ID3v1, APE) does not.
bool LooksLikeFrameStart(const uint8_t* p, size_t left) {
    return left >= 1 && p[0] == 0xFF && (left == 1 || (p[1] & 0xE0) == 0xE0);
}

constexpr size_t kCutTag = SIZE_MAX;

// Where the audio must begin: after any ID3v2 tags and the zero padding that
// may follow one; kCutTag when the file ends inside a tag.
size_t AudioStart(const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    while (bytes.size() - at >= 10 && std::memcmp(&bytes[at], "ID3", 3) == 0) {
        const size_t body = size_t(bytes[at + 6] & 0x7F) << 21 | size_t(bytes[at + 7] & 0x7F) << 14 |
                            size_t(bytes[at + 8] & 0x7F) << 7 | size_t(bytes[at + 9] & 0x7F);
        const size_t footer = (bytes[at + 5] & 0x10) ? 10 : 0;
        if (body + footer > bytes.size() - at - 10) return kCutTag;
        at += 10 + body + footer;
    }
    while (at < bytes.size() && bytes[at] == 0) ++at;
    return at;
}

// A layer I-III header with no reserved field: sync, version, layer, bit rate and sample rate.
bool IsFrameHeader(const uint8_t* p, size_t left) {
    return left >= 4 && p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 && (p[1] & 0x18) != 0x08 && (p[1] & 0x06) != 0 &&
           (p[2] & 0xF0) != 0xF0 && (p[2] & 0x0C) != 0x0C;
}

constexpr size_t kResampleChunk = 4096;
// Decoded sound is kept whole in memory (ten minutes is 115 MB); tiny
// low-rate frames could otherwise make a few megabytes ask for gigabytes.
constexpr long long kLongestSeconds = 600;

struct StreamFacts {
    int sampleRate = 0;
    long long lengthSamples = 0;  // at the source rate, encoder delay and padding removed
};

// Walks every frame without decoding (about a millisecond for three minutes).
// mpg123 alone would play a cut file up to the cut and take stray sync bytes
// in some other kind of file for a few frames of MPEG audio.
bool WalkFrames(const std::vector<uint8_t>& bytes, StreamFacts* facts, std::string* why) {
    // mpg123 would search past anything for a sync word; another kind of file
    // whose bytes happen to hold some would play as noise.
    const size_t start = AudioStart(bytes);
    if (start == kCutTag) {
        *why = "not an MP3 file, or truncated: it ends inside its ID3 tag";
        return false;
    }
    if (!IsFrameHeader(bytes.data() + start, bytes.size() - start)) {
        *why = start == 0 ? NotA("an MP3 file", bytes.data(), bytes.size())
                          : Describe("not an MP3 file: no MPEG frame follows its ID3 tag, at byte %lld",
                                     static_cast<long long>(start));
        return false;
    }
    Mp3MemoryStream stream{bytes.data(), bytes.size(), 0};
    Mpg123Ptr h = NewHandle(why);
    if (!h) return false;
    if (mpg123_open_handle(h.get(), &stream) != MPG123_OK) {
        *why = std::string("mpg123: ") + mpg123_strerror(h.get());
        return false;
    }
    long long frames = 0, announcedFrames = -1;
    long long lastEnd = 0;
    int rc;
    while ((rc = mpg123_framebyframe_next(h.get())) == MPG123_OK || rc == MPG123_NEW_FORMAT) {
        if (frames == 0) {
            mpg123_frameinfo info{};
            mpg123_info(h.get(), &info);
            facts->sampleRate = static_cast<int>(info.rate);
            // Only an encoder's tag announces a frame count worth holding the
            // file to; without one mpg123 guesses from the file size.
            long delay = -1;
            double unused = 0;
            mpg123_getstate(h.get(), MPG123_ENC_DELAY, &delay, &unused);
            if (delay >= 0) announcedFrames = mpg123_framelength(h.get());
        }
        unsigned long header = 0;
        unsigned char* body = nullptr;
        size_t bodyBytes = 0;
        mpg123_framedata(h.get(), &header, &body, &bodyBytes);
        lastEnd = static_cast<long long>(mpg123_framepos(h.get())) + 4 + static_cast<long long>(bodyBytes);
        ++frames;
    }
    const long long size = static_cast<long long>(bytes.size());
    if (rc != MPG123_DONE) {
        *why = frames == 0 ? "not an MP3 file" : Describe("not an MP3 file, or damaged after byte %lld", lastEnd);
        return false;
    }
    if (frames == 0) {
        *why = "not an MP3 file (no MPEG audio frame in it)";
        return false;
    }
    if (lastEnd < 0 || lastEnd > size || LooksLikeFrameStart(bytes.data() + lastEnd, static_cast<size_t>(size - lastEnd))) {
        *why = Describe("truncated: the file ends inside the MPEG frame at byte %lld", lastEnd);
        return false;
    }
    if (announcedFrames > 0 && frames < announcedFrames) {
        *why = Describe("truncated: %lld of the %lld frames its tag announces", frames, announcedFrames);
        return false;
    }
    if (facts->sampleRate <= 0) {
        *why = "not an MP3 file (no sample rate)";
        return false;
    }
    facts->lengthSamples = mpg123_length(h.get());
    if (facts->lengthSamples <= 0) facts->lengthSamples = frames * std::max(mpg123_spf(h.get()), 0);
    if (facts->lengthSamples > kLongestSeconds * facts->sampleRate) {
        *why = Describe("longer than %lld minutes", kLongestSeconds / 60);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<Mp3Decoder> Mp3Decoder::Open(std::vector<uint8_t> bytes, std::string* why) {
    if (bytes.empty()) {
        *why = "the file is empty";
        return nullptr;
    }
    StreamFacts facts;
    if (!WalkFrames(bytes, &facts, why)) return nullptr;

    std::unique_ptr<Mp3Decoder> d(new Mp3Decoder);
    d->bytes_ = std::move(bytes);
    d->stream_ = std::make_unique<Mp3MemoryStream>(Mp3MemoryStream{d->bytes_.data(), d->bytes_.size(), 0});
    Mpg123Ptr h = NewHandle(why);
    if (!h) return nullptr;
    // Mono comes out as stereo from mpg123 itself; the rate stays the file's
    // own, since mpg123's built-in resampler aliases badly. soxr keeps the
    // exact length (SDL's audio stream drops some of the tail, a gap at a
    // loop's seam) and is fast enough for minutes of music in the background.
    mpg123_format_none(h.get());
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_format(h.get(), facts.sampleRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK ||
        mpg123_open_handle(h.get(), d->stream_.get()) != MPG123_OK ||
        mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK) {
        *why = std::string("mpg123: ") + mpg123_strerror(h.get());
        return nullptr;
    }
    d->handle_ = h.release();
    d->sourceRate_ = static_cast<int>(rate);
    if (d->sourceRate_ != kMixRate) {
        soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        io.flags |= SOXR_NO_DITHER;  // silence stays silent
        soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
        soxr_error_t error = nullptr;
        d->resampler_ = soxr_create(d->sourceRate_, kMixRate, kMixChannels, &error, &io, &quality, nullptr);
        if (!d->resampler_) {
            *why = std::string("cannot resample: ") + (error ? error : "soxr failed");
            return nullptr;
        }
    }
    d->expectedFrames_ = static_cast<size_t>((facts.lengthSamples * kMixRate + d->sourceRate_ - 1) / d->sourceRate_);
    return d;
}

Mp3Decoder::~Mp3Decoder() {
    if (handle_) mpg123_delete(handle_);
    if (resampler_) soxr_delete(resampler_);
}

bool Mp3Decoder::DecodeMore(SoundClip& clip, size_t minFrames) {
    if (finished_) return false;
    const size_t target = written_ + minFrames;
    int16_t buffer[4096 * kMixChannels];
    int idleReads = 0;
    while (written_ < target) {
        size_t bytes = 0;
        int rc = mpg123_read(handle_, buffer, sizeof buffer, &bytes);
        Emit(clip, buffer, bytes / (sizeof(int16_t) * kMixChannels));
        idleReads = bytes == 0 ? idleReads + 1 : 0;
        if ((rc == MPG123_OK || rc == MPG123_NEW_FORMAT) && idleReads < 64) continue;
        // The end, or damage inside frames the walk accepted: keep what decoded.
        if (resampler_) FlushResampler(clip);
        finished_ = true;
        clip.Finish(written_);
        return false;
    }
    clip.Publish(written_);
    return true;
}

void Mp3Decoder::Emit(SoundClip& clip, const int16_t* frames, size_t count) {
    if (!resampler_) {
        Store(clip, frames, count);
        return;
    }
    int16_t out[kResampleChunk * kMixChannels];
    while (count > 0) {
        size_t used = 0, made = 0;
        if (soxr_process(resampler_, frames, count, &used, out, kResampleChunk, &made)) return;
        Store(clip, out, made);
        if (used == 0 && made == 0) return;
        frames += used * kMixChannels;
        count -= used;
    }
}

// The input has ended: out with what the resampler's filter still holds.
void Mp3Decoder::FlushResampler(SoundClip& clip) {
    int16_t out[kResampleChunk * kMixChannels];
    size_t made = 0;
    do {
        if (soxr_process(resampler_, nullptr, 0, nullptr, out, kResampleChunk, &made)) return;
        Store(clip, out, made);
    } while (made > 0);
}

void Mp3Decoder::Store(SoundClip& clip, const int16_t* frames, size_t count) {
    size_t n = std::min(count, clip.CapacityFrames() - written_);
    if (n) std::memcpy(clip.WritableFrame(written_), frames, n * sizeof(int16_t) * kMixChannels);
    written_ += n;
}

}  // namespace kit
