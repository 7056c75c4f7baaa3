// The arithmetic is the one-at-a-time path's, lane for lane: a horizontal
// then a vertical 8-bit lerp truncated by >> 8, then the premultiplied blend
// with Div255. A pixel whose sample is clear blends to the screen pixel it
// covers, so drawing every lane equals skipping the clear ones.
#include "kit/sampled_span.h"

#include <atomic>
#include <cstring>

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

// (a * (256 - f) + b * f) >> 8 in each 16-bit lane; never above 255 * 256, so exact.
WIDE inline __m256i Lerp(__m256i a, __m256i b, __m256i f) {
    __m256i g = _mm256_sub_epi16(_mm256_set1_epi16(256), f);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, g), _mm256_mullo_epi16(b, f)), 8);
}

// Left (Evens) and right (Odds) pixels of the pairs q0..q7 held as
// a = (q0, q1, q4, q5), b = (q2, q3, q6, q7), in the order 0..7.
WIDE inline __m256i Evens(__m256i a, __m256i b) {
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0x88));
}
WIDE inline __m256i Odds(__m256i a, __m256i b) {
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0xDD));
}

WIDE inline __m256i Widen(bool high, __m256i p) {
    return high ? _mm256_unpackhi_epi8(p, _mm256_setzero_si256()) : _mm256_unpacklo_epi8(p, _mm256_setzero_si256());
}

// A pixel's weight in all four of its lanes.
WIDE inline __m256i Spread(bool high, __m256i w) {
    return high ? _mm256_unpackhi_epi32(w, w) : _mm256_unpacklo_epi32(w, w);
}

// Pixels 0, 1, 4, 5 of eight (high: 2, 3, 6, 7) sampled and blended over the screen.
WIDE inline __m256i BlendHalf(bool high, __m256i tl, __m256i tr, __m256i bl, __m256i br, __m256i wx, __m256i wy,
                              __m256i screen, __m256i opaque, __m256i factors) {
    __m256i fx = Spread(high, wx), fy = Spread(high, wy);
    __m256i top = Lerp(Widen(high, tl), Widen(high, tr), fx);
    __m256i bottom = Lerp(Widen(high, bl), Widen(high, br), fx);
    __m256i s = _mm256_or_si256(Lerp(top, bottom, fy), opaque);
    s = Div255(_mm256_mullo_epi16(s, factors));
    __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    __m256i inverse = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
    return _mm256_add_epi16(s, Div255(_mm256_mullo_epi16(Widen(high, screen), inverse)));
}

WIDE int DrawWide(const SampledSpan& span, const Paint& paint) {
    const int blocks = span.count / 8;
    const int* origin = reinterpret_cast<const int*>(span.origin);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i stepU = _mm256_mullo_epi32(_mm256_set1_epi32(span.stepU), lane);
    const __m256i stepV = _mm256_mullo_epi32(_mm256_set1_epi32(span.stepV), lane);
    const __m256i half = _mm256_set1_epi32(32768), low8 = _mm256_set1_epi32(0xFF);
    const __m256i stride = _mm256_set1_epi32(span.stride);
    const __m256i opaque = span.trans ? _mm256_setzero_si256() : _mm256_set1_epi64x(int64_t{255} << 48);
    const auto b = static_cast<int16_t>(paint.factorB), g = static_cast<int16_t>(paint.factorG),
               r = static_cast<int16_t>(paint.factorR), a = static_cast<int16_t>(paint.opacity);
    const __m256i factors = _mm256_setr_epi16(b, g, r, a, b, g, r, a, b, g, r, a, b, g, r, a);
    const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
    for (int block = 0; block < blocks; ++block) {
        // In 64 bits: only samples inside the span need fit in 32.
        const int64_t first = int64_t{block} * 8;
        __m256i u = _mm256_sub_epi32(
            _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(span.u + first * span.stepU)), stepU), half);
        __m256i v = _mm256_sub_epi32(
            _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(span.v + first * span.stepV)), stepV), half);
        __m256i row = _mm256_mullo_epi32(_mm256_srai_epi32(v, 16), stride);
        __m256i index = _mm256_add_epi32(row, _mm256_srai_epi32(u, 16));
        __m256i wx = _mm256_and_si256(_mm256_srai_epi32(u, 8), low8);
        __m256i wy = _mm256_and_si256(_mm256_srai_epi32(v, 8), low8);
        wx = _mm256_or_si256(wx, _mm256_slli_epi32(wx, 16));
        wy = _mm256_or_si256(wy, _mm256_slli_epi32(wy, 16));
        // Each sample's 2x2 block as two 8-byte loads; gathers are slower on
        // CPUs whose microcode guards them.
        alignas(32) int at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
        auto pair = [origin](int i) {
            int64_t q;
            std::memcpy(&q, origin + i, sizeof q);
            return q;
        };
        const int below = span.stride;
        __m256i topA = _mm256_set_epi64x(pair(at[5]), pair(at[4]), pair(at[1]), pair(at[0]));
        __m256i topB = _mm256_set_epi64x(pair(at[7]), pair(at[6]), pair(at[3]), pair(at[2]));
        __m256i bottomA = _mm256_set_epi64x(pair(at[5] + below), pair(at[4] + below), pair(at[1] + below),
                                            pair(at[0] + below));
        __m256i bottomB = _mm256_set_epi64x(pair(at[7] + below), pair(at[6] + below), pair(at[3] + below),
                                            pair(at[2] + below));
        __m256i tl = Evens(topA, topB), tr = Odds(topA, topB);
        __m256i bl = Evens(bottomA, bottomB), br = Odds(bottomA, bottomB);
        uint32_t* dst = span.dst + first;
        __m256i screen = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
        __m256i lo = BlendHalf(false, tl, tr, bl, br, wx, wy, screen, opaque, factors);
        __m256i hi = BlendHalf(true, tl, tr, bl, br, wx, wy, screen, opaque, factors);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_and_si256(_mm256_packus_epi16(lo, hi), rgb));
    }
    return blocks * 8;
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

void SetWideSampling(bool enabled) { wideWanted.store(enabled, std::memory_order_relaxed); }

bool CpuHasWideSampling() {
#if PITAPITA_WIDE_SAMPLING
    return cpuHasAvx2;
#else
    return false;
#endif
}

}  // namespace kit
