#include "assets/codec_block.h"

#include <algorithm>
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
        if (distance == 1) {
            // Runs of one byte (zeros in binaries above all) are the commonest short distance.
            uint8_t pattern[16];
            std::memset(pattern, *from, 16);
            do {
                Copy16(out, pattern);
                out += 16;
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

#if defined(__SSE2__)
// Bit i set when p[i] is the escape byte, for the 64 bytes at p.
inline uint64_t EscapeMask(const uint8_t* p, __m128i escapes) {
    const __m128i* v = reinterpret_cast<const __m128i*>(p);
    const uint64_t a = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(v), escapes)));
    const uint64_t b = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(v + 1), escapes)));
    const uint64_t c = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(v + 2), escapes)));
    const uint64_t d = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(v + 3), escapes)));
    return a | b << 16 | c << 32 | d << 48;
}
#endif

// The fast path looks at the source 64 bytes at a time. A token found in
// that window ends at most 6 bytes past it, and a literal run's block copy
// reads at most 31 bytes past the run; a run copy writes at most 64 bytes.
constexpr size_t kWindow = 64;
constexpr size_t kSourceRoom = kWindow + 32;
constexpr size_t kOutputRoom = kWindow;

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
        // Far from both ends. The escapes of a 64-byte window are found at
        // once and its tokens taken one after another from that mask; literal
        // runs and matches are copied in whole blocks, and the bytes written
        // past a run or a match are overwritten by what follows.
        const __m128i escapes = _mm_set1_epi8(static_cast<char>(escape));
        while (size_t(inEnd - in) >= kSourceRoom && size_t(outEnd - out) >= kOutputRoom) {
            uint64_t mask = EscapeMask(in, escapes);
            while (mask == 0) {
                Copy16(out, in);
                Copy16(out + 16, in + 16);
                Copy16(out + 32, in + 32);
                Copy16(out + 48, in + 48);
                in += kWindow;
                out += kWindow;
                if (size_t(inEnd - in) < kSourceRoom || size_t(outEnd - out) < kOutputRoom) break;
                mask = EscapeMask(in, escapes);
            }
            if (mask == 0) continue;
            const uint8_t* const window = in;
            for (;;) {
                const unsigned bit = unsigned(__builtin_ctzll(mask));
                const uint8_t* const at = window + bit;
                if (__builtin_expect(at < in, 0)) {
                    // The escape byte stood inside the last token's length or distance.
                    const size_t consumed = size_t(in - window);
                    if (consumed >= kWindow) break;
                    mask &= ~uint64_t(0) << consumed;
                    if (mask == 0) break;
                    continue;
                }
                const size_t run = size_t(at - in);
                Copy16(out, in);
                Copy16(out + 16, in + 16);
                if (run > 32) {
                    Copy16(out + 32, in + 32);
                    Copy16(out + 48, in + 48);
                }
                out += run;
                const uint8_t code = at[1];
                if (__builtin_expect(code == escape, 0)) {
                    *out++ = escape;
                    in = at + 2;
                    mask &= ~(uint64_t(3) << bit);
                } else {
                    // Branch-free token: the length byte and the distance width vary from match to match.
                    const uint32_t c = code - (code > escape ? 1u : 0u);
                    const uint32_t hasLengthByte = (c >> 2) & 1;
                    const uint32_t length =
                        (c >> 3) + kCodecMinMatch + ((uint32_t(at[2]) << 5) & (0u - hasLengthByte));
                    const uint8_t* const distanceAt = at + 2 + hasLengthByte;
                    if (__builtin_expect((c & 3) == 3, 0)) return {BlockStatus::kBadToken};
                    static constexpr uint32_t kWidthMask[3] = {0xFF, 0xFFFF, 0xFFFFFF};
                    const uint32_t distance = (ReadLe32(distanceAt) & kWidthMask[c & 3]) + 1;
                    in = distanceAt + (c & 3) + 1;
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
                    // The next escape is taken to lie past this token, so that
                    // finding it waits for nothing; the check above catches
                    // the rare length or distance byte equal to the escape.
                    mask &= mask - 1;
                }
                if (mask == 0 || size_t(outEnd - out) < kOutputRoom) break;
            }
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
