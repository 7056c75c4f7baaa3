// Row routines that put image pixels onto the back screen under the current
// draw state, shared by the plain and the transformed image drawing.
#pragma once

#include <cstdint>
#include <cstring>

#include "kit/backscreen.h"
#include "kit/pixel_math.h"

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

// n pixels of straight colour, their alpha taken as opaque.
inline void PutSolidSpan(uint32_t* dst, const uint32_t* colour, int n, const Paint& paint) {
    if (paint.Plain()) {
        std::memcpy(dst, colour, sizeof(uint32_t) * static_cast<size_t>(n));
        return;
    }
    for (int i = 0; i < n; ++i) PutPremul(dst + i, colour[i] | 0xFF000000u, paint, false);
}

// n premultiplied pixels.
inline void PutPremulSpan(uint32_t* dst, const uint32_t* premul, int n, const Paint& paint) {
    if (paint.Plain()) {
        for (int i = 0; i < n; ++i) PutPremul(dst + i, premul[i], paint, true);
    } else {
        for (int i = 0; i < n; ++i) PutPremul(dst + i, premul[i], paint, false);
    }
}

}  // namespace kit
