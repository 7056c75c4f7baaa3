#include "assets/codec_block.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "assets/byte_order.h"

namespace assets {
namespace {

inline void Copy8(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 8); }
inline void Copy16(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 16); }

// Room past a match's end that lets the fast paths copy whole blocks and
// overwrite bytes that later tokens fill in anyway.
constexpr size_t kWildRoom = 16;

// Repeats length bytes from distance back; the caller has checked that the
// match lies within the written output and within outEnd.
__attribute__((always_inline)) inline void CopyMatch(uint8_t* out, uint32_t distance, uint32_t length, const uint8_t* outEnd) {
    const uint8_t* from = out - distance;
    if (size_t(outEnd - out) >= length + kWildRoom) {
        uint8_t* end = out + length;
        if (distance >= 16) {
            do {
                Copy16(out, from);
                out += 16;
                from += 16;
            } while (out < end);
            return;
        }
        if (distance < 8) {
            // Spell out the first 8 bytes; after that a multiple of the
            // distance that is at least 8 lies within the repeating bytes.
            for (int i = 0; i < 8; ++i) out[i] = from[i];
            static constexpr uint8_t kStride[8] = {0, 8, 8, 9, 8, 10, 12, 14};
            out += 8;
            from = out - kStride[distance];
        }
        while (out < end) {
            Copy8(out, from);
            out += 8;
            from += 8;
        }
        return;
    }
    if (distance >= length) {
        std::memcpy(out, from, length);
        return;
    }
    // Overlapping and near the end: blocks that double, each wholly inside
    // what is already written.
    size_t block = distance;
    size_t left = length;
    while (left > block) {
        std::memcpy(out, out - block, block);
        out += block;
        left -= block;
        block *= 2;
    }
    std::memcpy(out, out - block, left);
}

}  // namespace

BlockResult DecodeCodecBlock(const uint8_t* source, size_t sourceLength, uint8_t* destination,
                             size_t capacity) {
    if (!source || sourceLength < kCodecHeaderSize) return {BlockStatus::kTruncatedHeader};
    const uint32_t unpacked = ReadLe32(source);
    const uint32_t packed = ReadLe32(source + 4);
    const uint8_t escape = source[8];
    if (packed < kCodecHeaderSize) return {BlockStatus::kBadHeader};
    if (packed > sourceLength) return {BlockStatus::kTruncatedBody};
    if (!destination) return {BlockStatus::kOk, unpacked};
    if (capacity < unpacked) return {BlockStatus::kOutputTooSmall};

    const uint8_t* in = source + kCodecHeaderSize;
    const uint8_t* const inEnd = source + packed;
    uint8_t* out = destination;
    uint8_t* const outEnd = destination + unpacked;

    for (;;) {
#if defined(__SSE2__)
        // Far from both ends: whole blocks are copied and the bytes past a
        // literal run or a match are overwritten by what follows.
        const __m128i escapes = _mm_set1_epi8(static_cast<char>(escape));
        while (inEnd - in >= 48 && outEnd - out >= 64) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), high);
            const uint32_t mask = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(low, escapes))) |
                                  uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(high, escapes))) << 16;
            if (mask == 0) {
                in += 32;
                out += 32;
                continue;
            }
            const unsigned run = unsigned(__builtin_ctz(mask));
            in += run;
            out += run;
            const uint8_t code = in[1];
            if (__builtin_expect(code == escape, 0)) {
                *out++ = escape;
                in += 2;
                continue;
            }
            // Branch-free token: the length byte and the distance width vary from match to match.
            const uint32_t c = code - (code > escape ? 1u : 0u);
            const uint32_t hasLengthByte = (c >> 2) & 1;
            const uint32_t length = (c >> 3) + kCodecMinMatch + ((uint32_t(in[2]) << 5) & (0u - hasLengthByte));
            const uint8_t* at = in + 2 + hasLengthByte;
            if (__builtin_expect((c & 3) == 3, 0)) return {BlockStatus::kBadToken};
            static constexpr uint32_t kWidthMask[3] = {0xFF, 0xFFFF, 0xFFFFFF};
            const uint32_t distance = (ReadLe32(at) & kWidthMask[c & 3]) + 1;
            in = at + (c & 3) + 1;
            if (__builtin_expect(distance > size_t(out - destination) || length > size_t(outEnd - out), 0))
                return {BlockStatus::kBadMatch};
            const uint8_t* from = out - distance;
            if (__builtin_expect(distance >= 16 && size_t(outEnd - out) - length >= 32, 1)) {
                Copy16(out, from);
                Copy16(out + 16, from + 16);
                if (__builtin_expect(length > 32, 0)) {
                    uint8_t* to = out + 32;
                    from += 32;
                    do {
                        Copy16(to, from);
                        to += 16;
                        from += 16;
                    } while (to < out + length);
                }
            } else {
                CopyMatch(out, distance, length, outEnd);
            }
            out += length;
        }
#endif
        // Near an end: one literal run and one token at a time, every byte checked.
        const void* found = std::memchr(in, escape, size_t(inEnd - in));
        const size_t run = found ? size_t(static_cast<const uint8_t*>(found) - in) : size_t(inEnd - in);
        if (run > size_t(outEnd - out)) return {BlockStatus::kSizeMismatch};
        std::memcpy(out, in, run);
        in += run;
        out += run;
        if (in == inEnd) break;
        if (inEnd - in < 2) return {BlockStatus::kTruncatedBody};
        const uint8_t code = in[1];
        in += 2;
        if (code == escape) {
            if (out == outEnd) return {BlockStatus::kSizeMismatch};
            *out++ = escape;
            continue;
        }
        const uint32_t c = code > escape ? code - 1u : code;
        uint32_t length = c >> 3;
        if (c & 4) {
            if (in == inEnd) return {BlockStatus::kTruncatedBody};
            length |= uint32_t(*in++) << 5;
        }
        length += kCodecMinMatch;
        const uint32_t width = (c & 3) + 1;
        if (width == 4) return {BlockStatus::kBadToken};
        if (size_t(inEnd - in) < width) return {BlockStatus::kTruncatedBody};
        uint32_t distance = in[0];
        if (width > 1) distance |= uint32_t(in[1]) << 8;
        if (width > 2) distance |= uint32_t(in[2]) << 16;
        distance += 1;
        in += width;
        if (distance > size_t(out - destination) || length > size_t(outEnd - out)) return {BlockStatus::kBadMatch};
        CopyMatch(out, distance, length, outEnd);
        out += length;
    }
    if (out != outEnd) return {BlockStatus::kSizeMismatch};
    return {BlockStatus::kOk, unpacked};
}

}  // namespace assets
