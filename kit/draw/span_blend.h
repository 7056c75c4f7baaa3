// Row routines that put pixels onto the back screen under the current draw
// state, shared by image and shape drawing. With SSE2 (every x86-64) they
// work on 16-bit lanes, four pixels at a time, with results identical to the
// scalar arithmetic of pixel_math.h, which serves everywhere else.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kit/draw/backscreen.h"
#include "kit/draw/pixel_math.h"

namespace kit {

inline Paint CurrentPaint() {
    const DrawState& s = CurrentDrawState();
    Paint paint;
    paint.opacity = static_cast<uint32_t>(BlendOpacity(s));
    paint.factorR = Div255(static_cast<uint32_t>(s.brightR) * paint.opacity);
    paint.factorG = Div255(static_cast<uint32_t>(s.brightG) * paint.opacity);
    paint.factorB = Div255(static_cast<uint32_t>(s.brightB) * paint.opacity);
    return paint;
}

// One premultiplied pixel onto the screen; skips clear ones.
inline void PutPremul(uint32_t* dst, uint32_t p, const Paint& paint, bool plain) {
    if ((p >> 24) == 0) return;
    if (!plain) p = Modulate(p, paint);
    *dst = (p >> 24) == 255 ? (p & 0x00FFFFFF) : Over(*dst, p);
}

#if defined(__SSE2__)
namespace lanes {

// x / 255 rounded in each 16-bit lane, exact for x up to 255 * 255.
inline __m128i Div255(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// The paint's factors in the lane order of two pixels in memory (B, G, R, A).
inline __m128i Factors(const Paint& p) {
    auto b = static_cast<short>(p.factorB), g = static_cast<short>(p.factorG), r = static_cast<short>(p.factorR),
         a = static_cast<short>(p.opacity);
    return _mm_setr_epi16(b, g, r, a, b, g, r, a);
}

inline __m128i Widen(uint32_t pixel) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel)), _mm_setzero_si128()); }
inline uint32_t Narrow(__m128i lanes) {
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes))) & 0x00FFFFFFu;
}

// Premultiplied source lanes, modulated by the factors, over destination lanes.
inline __m128i Blend(__m128i src, __m128i dst, __m128i factors) {
    src = Div255(_mm_mullo_epi16(src, factors));
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF);
    __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    return _mm_add_epi16(src, Div255(_mm_mullo_epi16(dst, inverse)));
}

// Straight source lanes over destination lanes at per-lane opacity alpha
// (0..255), rounded once: (src * alpha + dst * (255 - alpha)) / 255. The sum
// stays within 255 * 255, so no lane overflows.
inline __m128i MixRoundedOnce(__m128i src, __m128i dst, __m128i alpha) {
    const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    return Div255(_mm_add_epi16(_mm_mullo_epi16(src, alpha), _mm_mullo_epi16(dst, inverse)));
}

}  // namespace lanes
#endif

// Asks for pixels [first, first + count) ahead of their use, a cache line
// (16 pixels) at a time: rows a screen row apart are too far apart for the
// processor's own prefetching to follow.
inline void PrefetchPixels(const uint32_t* first, int64_t count) {
#if defined(__SSE2__)
    for (int64_t i = 0; i < count; i += 16) _mm_prefetch(reinterpret_cast<const char*>(first + i), _MM_HINT_T0);
#else
    (void)first;
    (void)count;
#endif
}

// n premultiplied pixels modulated by the paint over the screen; alphaOr
// 0xFF000000 takes straight colours as opaque.
inline void BlendSpan(uint32_t* dst, const uint32_t* src, int n, const Paint& paint, uint32_t alphaOr) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i factors = lanes::Factors(paint), zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(alphaOr)), rgb = _mm_set1_epi32(0x00FFFFFF);
    if (alphaOr && paint.opacity == 255) {
        // Brightness alone: the screen below is covered, so it need not be read.
        for (; i + 4 <= n; i += 4) {
            __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            __m128i lo = lanes::Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), factors));
            __m128i hi = lanes::Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), factors));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(_mm_packus_epi16(lo, hi), rgb));
        }
    }
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), opaque);
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i lo = lanes::Blend(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), factors);
        __m128i hi = lanes::Blend(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), factors);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(_mm_packus_epi16(lo, hi), rgb));
    }
#endif
    for (; i < n; ++i) PutPremul(dst + i, src[i] | alphaOr, paint, false);
}

// n pixels of straight colour, their alpha taken as opaque.
inline void PutSolidSpan(uint32_t* dst, const uint32_t* colour, int n, const Paint& paint) {
    if (paint.Plain()) {
        std::memcpy(dst, colour, sizeof(uint32_t) * static_cast<size_t>(n));
    } else {
        BlendSpan(dst, colour, n, paint, 0xFF000000u);
    }
}

// n premultiplied pixels.
inline void PutPremulSpan(uint32_t* dst, const uint32_t* premul, int n, const Paint& paint) {
    BlendSpan(dst, premul, n, paint, 0);
}

// n pixels of one straight colour at opacity 0..255.
inline void FillSpan(uint32_t* dst, int n, uint32_t rgb, uint32_t opacity) {
    int i = 0;
#if defined(__SSE2__)
    if (opacity == 255) {
        const __m128i four = _mm_set1_epi32(static_cast<int>(rgb));
        for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), four);
    }
#endif
    if (opacity == 255) {
        for (; i < n; ++i) dst[i] = rgb;
        return;
    }
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), rgbMask = _mm_set1_epi32(0x00FFFFFF);
    const __m128i src = lanes::Div255(_mm_mullo_epi16(lanes::Widen(rgb & 0x00FFFFFF),
                                                      _mm_set1_epi16(static_cast<short>(opacity))));
    const __m128i source = _mm_unpacklo_epi64(src, src);
    const __m128i inverse = _mm_set1_epi16(static_cast<short>(255 - opacity));
    for (; i + 4 <= n; i += 4) {
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i lo = _mm_add_epi16(source, lanes::Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inverse)));
        __m128i hi = _mm_add_epi16(source, lanes::Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inverse)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(_mm_packus_epi16(lo, hi), rgbMask));
    }
#endif
    for (; i < n; ++i) dst[i] = Mix(dst[i], rgb, opacity);
}

}  // namespace kit
