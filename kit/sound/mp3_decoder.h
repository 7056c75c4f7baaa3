// MP3 decoding with libmpg123 from a whole file in memory (the kit's file
// layer hands over whole files, from disk or from an archive), gapless, to the
// mixer's 48 kHz stereo; other sample rates are resampled with libsoxr.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/sound/sound_clip.h"

struct mpg123_handle_struct;
struct soxr;

namespace kit {

struct Mp3MemoryStream;

class Mp3Decoder final {
public:
    // Walks every frame first, so a file that is cut short or is not MP3 at
    // all is refused here (null, reason in *why) rather than half played.
    static std::unique_ptr<Mp3Decoder> Open(std::vector<uint8_t> bytes, std::string* why);
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Length at the mixer's rate, from the stream's own length data.
    size_t ExpectedFrames() const { return expectedFrames_; }
    int SourceRate() const { return sourceRate_; }

    // Decodes at least minFrames more frames into clip (fewer at the end) and
    // publishes them; returns false once the whole stream is in the clip,
    // which is then finished with its exact length.
    bool DecodeMore(SoundClip& clip, size_t minFrames);

private:
    Mp3Decoder() = default;
    void Emit(SoundClip& clip, const int16_t* frames, size_t count);
    void FlushResampler(SoundClip& clip);
    void Store(SoundClip& clip, const int16_t* frames, size_t count);

    std::vector<uint8_t> bytes_;
    std::unique_ptr<Mp3MemoryStream> stream_;
    mpg123_handle_struct* handle_ = nullptr;
    soxr* resampler_ = nullptr;  // null when the file is already at the mixer's rate
    int sourceRate_ = 0;
    size_t expectedFrames_ = 0;
    size_t written_ = 0;
    bool finished_ = false;
};

}  // namespace kit
