#include "assets/codec_block.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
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

#if defined(__x86_64__)
// Copies the 64 bytes at from to to and returns their escape mask: bit i set
// when from[i] is the escape byte.
inline uint64_t CopyWindowSse2(uint8_t* to, const uint8_t* from, uint8_t escape) {
    const __m128i escapes = _mm_set1_epi8(static_cast<char>(escape));
    uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from) + i);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to) + i, v);
        mask |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, escapes)))) << (16 * i);
    }
    return mask;
}

__attribute__((target("avx2"))) inline uint64_t CopyWindowAvx2(uint8_t* to, const uint8_t* from, uint8_t escape) {
    const __m256i escapes = _mm256_set1_epi8(static_cast<char>(escape));
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from) + 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to) + 1, b);
    const uint64_t low = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, escapes)));
    const uint64_t high = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, escapes)));
    return low | high << 32;
}

enum class Kernel { kSse2, kAvx2 };

template <Kernel kKernel>
__attribute__((always_inline)) inline uint64_t CopyWindow(uint8_t* to, const uint8_t* from, uint8_t escape) {
    if constexpr (kKernel == Kernel::kSse2) return CopyWindowSse2(to, from, escape);
    return CopyWindowAvx2(to, from, escape);
}

// The fast path looks at the source 64 bytes at a time. A token found in
// that window ends at most 6 bytes past it, and a literal run's block copy
// reads at most 63 bytes past the run; a run copy writes at most 64 bytes.
constexpr size_t kWindow = 64;
constexpr size_t kSourceRoom = kWindow + 64;
constexpr size_t kOutputRoom = kWindow;

// Already compressed members are mostly long literal runs read from far
// memory; asking for the source, and the output lines to be written, this
// far ahead keeps the copies fed.
constexpr size_t kPrefetchAhead = 512;

inline void PrefetchAhead(const uint8_t* in, const uint8_t* out, size_t distance) {
    __builtin_prefetch(in + distance);
    __builtin_prefetch(out + distance, 1);
}

struct Cursor {
    const uint8_t* in;
    uint8_t* out;
};

// Decodes while far from both ends. The escapes of a 64-byte window are found
// at once and its tokens taken one after another from that mask; literal runs
// and matches are copied in whole blocks, and the bytes written past a run or
// a match are overwritten by what follows. Returns kOk when it gets near an
// end, with the cursor at a token's start.
template <Kernel kKernel>
__attribute__((always_inline)) inline BlockStatus DecodeFar(Cursor* cursor, const uint8_t* inEnd,
                                                            uint8_t* destination, uint8_t* outEnd,
                                                            uint8_t escape) {
    const uint8_t* in = cursor->in;
    uint8_t* out = cursor->out;
    BlockStatus status = BlockStatus::kOk;
    while (size_t(inEnd - in) >= kSourceRoom && size_t(outEnd - out) >= kOutputRoom) {
        // As many whole windows as both ends allow, counted up front.
        size_t windows = std::min(size_t(inEnd - in) - kSourceRoom, size_t(outEnd - out) - kOutputRoom) / kWindow;
        uint64_t mask;
        // Whole windows without an escape; the first step aligns the
        // stores to 32 bytes.
        PrefetchAhead(in, out, kPrefetchAhead);
        mask = CopyWindow<kKernel>(out, in, escape);
        if (mask == 0) {
            const size_t step = kWindow - (uintptr_t(out) & 31);
            in += step;
            out += step;
            while (windows-- != 0) {
                PrefetchAhead(in, out, kPrefetchAhead);
                mask = CopyWindow<kKernel>(out, in, escape);
                if (mask != 0) break;
                in += kWindow;
                out += kWindow;
            }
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
            CopyWindow<kKernel>(out, in, escape);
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
                if (__builtin_expect((c & 3) == 3, 0)) {
                    status = BlockStatus::kBadToken;
                    break;
                }
                static constexpr uint32_t kWidthMask[3] = {0xFF, 0xFFFF, 0xFFFFFF};
                const uint32_t distance = (ReadLe32(distanceAt) & kWidthMask[c & 3]) + 1;
                in = distanceAt + (c & 3) + 1;
                if (__builtin_expect(distance > size_t(out - destination) || length > size_t(outEnd - out), 0)) {
                    status = BlockStatus::kBadMatch;
                    break;
                }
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
        if (status != BlockStatus::kOk) break;
    }
    cursor->in = in;
    cursor->out = out;
    return status;
}

BlockStatus DecodeFarSse2(Cursor* cursor, const uint8_t* inEnd, uint8_t* destination, uint8_t* outEnd,
                          uint8_t escape) {
    return DecodeFar<Kernel::kSse2>(cursor, inEnd, destination, outEnd, escape);
}

// Flattened so that the masks and the 32-byte copies are inlined here, the
// one place compiled for their instructions; CPUs with AVX2 have BMI1 and
// BMI2 too, whose shifts and bit counts shorten the token arithmetic.
__attribute__((target("avx2,bmi,bmi2"), flatten)) BlockStatus DecodeFarAvx2(Cursor* cursor, const uint8_t* inEnd,
                                                                            uint8_t* destination,
                                                                            uint8_t* outEnd, uint8_t escape) {
    return DecodeFar<Kernel::kAvx2>(cursor, inEnd, destination, outEnd, escape);
}

std::atomic<CodecBlockPath> forcedPath{CodecBlockPath::kAuto};

using FarDecoder = BlockStatus (*)(Cursor*, const uint8_t*, uint8_t*, uint8_t*, uint8_t);

bool UseAvx2() {
    static const bool haveAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") &&
                                                            __builtin_cpu_supports("bmi") &&
                                                            __builtin_cpu_supports("bmi2"));
    return haveAvx2 && forcedPath.load(std::memory_order_relaxed) != CodecBlockPath::kSse2;
}
#endif

}  // namespace

void ForceCodecBlockPath(CodecBlockPath path) {
#if defined(__x86_64__)
    forcedPath.store(path, std::memory_order_relaxed);
#else
    (void)path;
#endif
}

CodecBlockPath CodecBlockPathInUse() {
#if defined(__x86_64__)
    return UseAvx2() ? CodecBlockPath::kAvx2 : CodecBlockPath::kSse2;
#else
    return CodecBlockPath::kAuto;
#endif
}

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

#if defined(__x86_64__)
    const FarDecoder decodeFar = UseAvx2() ? DecodeFarAvx2 : DecodeFarSse2;
#endif
    for (;;) {
#if defined(__x86_64__)
        Cursor cursor{in, out};
        const BlockStatus status = decodeFar(&cursor, inEnd, destination, outEnd, escape);
        if (status != BlockStatus::kOk) return {status};
        in = cursor.in;
        out = cursor.out;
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
