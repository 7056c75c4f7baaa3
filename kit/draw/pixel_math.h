// Pixel arithmetic shared by every software drawing routine. Screen pixels are
// 0x00RRGGBB; image pixels kept for blending are premultiplied 0xAARRGGBB.
// Two 8-bit channels travel together in the 0x00FF00FF lanes of a 32-bit word.
#pragma once

#include <cstdint>

namespace kit {

// x / 255 rounded, exact for x in 0..255*255.
inline uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Both lanes of a 0x00FF00FF-masked word times f (0..255), divided by 255 and rounded.
inline uint32_t ScaleLanes(uint32_t lanes, uint32_t f) {
    uint32_t t = lanes * f + 0x00800080;
    return ((t + ((t >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
}

// All four channels of a pixel times f (0..255) / 255.
inline uint32_t ScalePixel(uint32_t p, uint32_t f) {
    return ScaleLanes(p & 0x00FF00FF, f) | (ScaleLanes((p >> 8) & 0x00FF00FF, f) << 8);
}

// Premultiplied 0xAARRGGBB over an opaque 0x00RRGGBB pixel.
inline uint32_t Over(uint32_t dst, uint32_t src) {
    uint32_t inv = 255 - (src >> 24);
    return ((src & 0x00FFFFFF) + ScalePixel(dst, inv)) & 0x00FFFFFF;
}

// Straight colour src over dst at opacity alpha (0..255).
inline uint32_t Mix(uint32_t dst, uint32_t src, uint32_t alpha) {
    return ScalePixel(src & 0x00FFFFFF, alpha) + ScalePixel(dst & 0x00FFFFFF, 255 - alpha);
}

// Linear interpolation of two pixels in both lane pairs, f in 0..128 (128 =
// b), truncated. Seven-bit weights let the wide sampler weigh a pair of bytes
// with one multiply-add; every sampling path uses the same arithmetic.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f) {
    uint32_t g = 128 - f;
    uint32_t rb = (((a & 0x00FF00FF) * g + (b & 0x00FF00FF) * f) >> 7) & 0x00FF00FF;
    uint32_t ag = ((((a >> 8) & 0x00FF00FF) * g + ((b >> 8) & 0x00FF00FF) * f) << 1) & 0xFF00FF00;
    return rb | ag;
}

// What the draw state does to every pixel drawn now: colour factors are the
// draw brightness times the blend opacity, so one multiply applies both.
struct Paint {
    uint32_t factorR = 255, factorG = 255, factorB = 255;
    uint32_t opacity = 255;
    bool Plain() const { return (factorR & factorG & factorB & opacity) == 255; }
    bool Invisible() const { return opacity == 0; }
};

// A premultiplied pixel after brightness and opacity.
inline uint32_t Modulate(uint32_t p, const Paint& paint) {
    uint32_t a = Div255((p >> 24) * paint.opacity);
    uint32_t r = Div255(((p >> 16) & 0xFF) * paint.factorR);
    uint32_t g = Div255(((p >> 8) & 0xFF) * paint.factorG);
    uint32_t b = Div255((p & 0xFF) * paint.factorB);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace kit
