// The arithmetic is the one-at-a-time path's, lane for lane: a horizontal
// then a vertical 7-bit lerp truncated by >> 7, then the premultiplied blend
// with Div255. A pixel whose sample is clear blends to the screen pixel it
// covers, so drawing every lane equals skipping the clear ones.
#include "kit/draw/sampled_span.h"

#include <atomic>
#include <cstring>

#include "kit/draw/draw_queue.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PITAPITA_WIDE_SAMPLING 1
#endif

namespace kit {
namespace {

std::atomic<bool> wideWanted{true};

#if PITAPITA_WIDE_SAMPLING
// Asked during static initialisation, which may come before the compiler's own CPU probe.
const bool cpuHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

#define WIDE __attribute__((target("avx2")))

// x / 255 rounded in each 16-bit lane, exact for x up to 255 * 255.
WIDE inline __m256i Div255(__m256i x) {
    x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

// Each lerp is one multiply-add of byte pairs: the weights (128 - f, f) as
// unsigned bytes against the two pixels' channels, interleaved and less 128
// as signed bytes. The sum is 128 * (lerp - 128) plus the truncated-off part,
// within 16 bits, so an arithmetic shift by 7 gives lerp - 128 exactly.
WIDE inline __m256i LerpBiased(__m256i weights, __m256i biasedPairs) {
    return _mm256_srai_epi16(_mm256_maddubs_epi16(weights, biasedPairs), 7);
}

// Per pixel of a half, its weights (128 - f, f) in every byte pair of its
// eight bytes, from f in the low byte of its 32-bit lane.
WIDE inline __m256i PairWeights(bool high, __m256i f) {
    __m256i w = _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(128), f), _mm256_slli_epi32(f, 8));
    w = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    return high ? _mm256_unpackhi_epi32(w, w) : _mm256_unpacklo_epi32(w, w);
}

// The 8-byte pixel pairs at the four offsets, as one register's quarters;
// broadcast loads keep the shuffle unit free for the arithmetic.
WIDE inline __m256i Pair(const uint32_t* origin, int i) {
    int64_t q;
    std::memcpy(&q, origin + i, sizeof q);
    return _mm256_set1_epi64x(q);
}

WIDE inline __m256i LoadPairs(const uint32_t* origin, int a, int b, int c, int d) {
    auto pair = [origin](int i) WIDE { return Pair(origin, i); };
    __m256i v = _mm256_blend_epi32(pair(a), pair(b), 0x0C);
    return _mm256_blend_epi32(v, _mm256_blend_epi32(pair(c), pair(d), 0xC0), 0xF0);
}

// Pixels 0, 1, 4, 5 of eight (high: 2, 3, 6, 7) sampled from their top and
// bottom pairs and modulated by the paint, as 16-bit lanes.
WIDE inline __m256i SampleHalf(bool high, __m256i top, __m256i bottom, __m256i fx, __m256i fy, __m256i opaque,
                               __m256i factors, bool plain) {
    // Left and right pixel's bytes side by side, channel by channel, less 128.
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6,
                                                3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i wx = PairWeights(high, fx), wy = PairWeights(high, fy);
    __m256i across = LerpBiased(wx, _mm256_xor_si256(_mm256_shuffle_epi8(top, interleave), bias));
    __m256i acrossBelow = LerpBiased(wx, _mm256_xor_si256(_mm256_shuffle_epi8(bottom, interleave), bias));
    // Top and bottom, still less 128, as the byte pairs of each 16-bit lane.
    __m256i columns = _mm256_or_si256(_mm256_and_si256(across, _mm256_set1_epi16(0xFF)), _mm256_slli_epi16(acrossBelow, 8));
    __m256i s = _mm256_add_epi16(LerpBiased(wy, columns), _mm256_set1_epi16(128));
    s = _mm256_or_si256(s, opaque);
    return plain ? s : Div255(_mm256_mullo_epi16(s, factors));
}

// Premultiplied samples from SampleHalf over the screen's pixels of that half.
WIDE inline __m256i OverScreen(bool high, __m256i s, __m256i screen) {
    const __m256i alphaLanes = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6,
                                                7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    __m256i inverse = _mm256_sub_epi16(_mm256_set1_epi16(255), _mm256_shuffle_epi8(s, alphaLanes));
    __m256i below = high ? _mm256_unpackhi_epi8(screen, _mm256_setzero_si256())
                         : _mm256_unpacklo_epi8(screen, _mm256_setzero_si256());
    return _mm256_add_epi16(s, Div255(_mm256_mullo_epi16(below, inverse)));
}

WIDE int DrawWide(const SampledSpan& span, const Paint& paint) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i half = _mm256_set1_epi32(32768), low7 = _mm256_set1_epi32(0x7F);
    const __m256i stride = _mm256_set1_epi32(span.stride);
    const __m256i opaque = span.trans ? _mm256_setzero_si256() : _mm256_set1_epi64x(int64_t{255} << 48);
    const auto b = static_cast<int16_t>(paint.factorB), g = static_cast<int16_t>(paint.factorG),
               r = static_cast<int16_t>(paint.factorR), a = static_cast<int16_t>(paint.opacity);
    const __m256i factors = _mm256_setr_epi16(b, g, r, a, b, g, r, a, b, g, r, a, b, g, r, a);
    const bool plain = paint.Plain();
    const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
    const int below = span.stride;
    // Eight pixels from `first` on, of which the lanes in `keep` are drawn.
    // The others repeat the last kept lane's sample, so no load leaves the level.
    // offsetU and offsetV: each lane's position past the first pixel's.
    auto block = [&](int64_t first, __m256i offsetU, __m256i offsetV, __m256i keep, bool whole)
                     __attribute__((always_inline, target("avx2"))) {
        // In 64 bits: only samples inside the span need fit in 32.
        __m256i u = _mm256_sub_epi32(
            _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(span.u + first * span.stepU)), offsetU), half);
        __m256i v = _mm256_sub_epi32(
            _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(span.v + first * span.stepV)), offsetV), half);
        __m256i row = _mm256_mullo_epi32(_mm256_srai_epi32(v, 16), stride);
        __m256i index = _mm256_add_epi32(row, _mm256_srai_epi32(u, 16));
        __m256i fx = _mm256_and_si256(_mm256_srai_epi32(u, 9), low7);
        __m256i fy = _mm256_and_si256(_mm256_srai_epi32(v, 9), low7);
        // Through memory rather than lane extracts, which queue on the shuffle unit.
        alignas(32) int at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
        __asm__("" : "+m"(at));
        __m256i topA = LoadPairs(span.origin, at[0], at[1], at[4], at[5]);
        __m256i topB = LoadPairs(span.origin, at[2], at[3], at[6], at[7]);
        __m256i bottomA = LoadPairs(span.origin, at[0] + below, at[1] + below, at[4] + below, at[5] + below);
        __m256i bottomB = LoadPairs(span.origin, at[2] + below, at[3] + below, at[6] + below, at[7] + below);
        // Samples from four clear pixels each leave the screen as it is; from
        // four wholly opaque ones, drawn plainly, they hide it.
        const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
        if (span.trans &&
            _mm256_testz_si256(_mm256_or_si256(_mm256_or_si256(topA, topB), _mm256_or_si256(bottomA, bottomB)), alpha))
            return;
        const bool hides =
            plain && (!span.trans || _mm256_testc_si256(_mm256_and_si256(_mm256_and_si256(topA, topB),
                                                                         _mm256_and_si256(bottomA, bottomB)),
                                                        alpha));
        int* dst = reinterpret_cast<int*>(span.dst + first);
        __m256i lo = SampleHalf(false, topA, bottomA, fx, fy, opaque, factors, plain);
        __m256i hi = SampleHalf(true, topB, bottomB, fx, fy, opaque, factors, plain);
        if (!hides) {
            const __m256i screen = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst))
                                         : _mm256_maskload_epi32(dst, keep);
            lo = OverScreen(false, lo, screen);
            hi = OverScreen(true, hi, screen);
        }
        __m256i out = _mm256_and_si256(_mm256_packus_epi16(lo, hi), rgb);
        if (whole) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), out);
        } else {
            _mm256_maskstore_epi32(dst, keep, out);
        }
    };
    const __m256i all = _mm256_set1_epi32(-1);
    const __m256i stepU = _mm256_set1_epi32(span.stepU), stepV = _mm256_set1_epi32(span.stepV);
    const __m256i wholeU = _mm256_mullo_epi32(stepU, lane), wholeV = _mm256_mullo_epi32(stepV, lane);
    int64_t first = 0;
    for (; first + 8 <= span.count; first += 8) block(first, wholeU, wholeV, all, true);
    if (const int left = static_cast<int>(span.count - first); left > 0) {
        const __m256i steps = _mm256_min_epi32(lane, _mm256_set1_epi32(left - 1));
        block(first, _mm256_mullo_epi32(stepU, steps), _mm256_mullo_epi32(stepV, steps),
              _mm256_cmpgt_epi32(_mm256_set1_epi32(left), lane), false);
    }
    return span.count;
}
#endif

}  // namespace

int DrawSampledSpanWide(const SampledSpan& span, const Paint& paint) {
#if PITAPITA_WIDE_SAMPLING
    if (cpuHasAvx2 && wideWanted.load(std::memory_order_relaxed)) return DrawWide(span, paint);
#endif
    (void)span;
    (void)paint;
    return 0;
}

void SetWideSampling(bool enabled) {
    FlushDrawQueue();  // drawings already queued were asked for the old way
    wideWanted.store(enabled, std::memory_order_relaxed);
}

bool CpuHasWideSampling() {
#if PITAPITA_WIDE_SAMPLING
    return cpuHasAvx2;
#else
    return false;
#endif
}

}  // namespace kit
