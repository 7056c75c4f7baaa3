// Any bytes given to the MP3 loader: refused with a reason, or decoded to the
// end within the clip's room, never read or written out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/sound/mp3_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    std::unique_ptr<kit::Mp3Decoder> decoder = kit::Mp3Decoder::Open(std::vector<uint8_t>(data, data + size), &why);
    if (!decoder) return 0;
    // A clip smaller than the stream's own length, as a lying tag could make it.
    const size_t expected = decoder->ExpectedFrames();
    kit::SoundClip clip(expected / 2 + 1, expected);
    while (decoder->DecodeMore(clip, 4096)) {
    }
    return 0;
}
