// Eight bilinear samples at a time for scaled and rotated drawing, on CPUs
// with AVX2 (picked at run time, so the build stays baseline x86-64). The
// pixels come out exactly as the one-at-a-time path draws them.
#pragma once

#include <cstdint>

#include "kit/draw/pixel_math.h"

namespace kit {

struct SampledSpan {
    uint32_t* dst;             // the row's first screen pixel to draw
    int count;                 // pixels to draw
    const uint32_t* origin;    // the sampled level's pixel (0, 0); its border repeats the edge
    int stride;                // pixels per stored row
    int32_t u, v, stepU, stepV;  // 16.16 sample position of the first pixel and per-pixel step
    bool trans;                // origin holds premultiplied pixels; otherwise colours taken as opaque
};

// Draws the span's pixels and returns how many it drew: all of them, or 0
// without AVX2 or when wide sampling is off. Every sample of the span must
// lie inside the level, in 31-bit fixed point.
int DrawSampledSpanWide(const SampledSpan& span, const Paint& paint);

// Wide sampling is on wherever the CPU has it; tests turn it off to compare.
void SetWideSampling(bool enabled);
bool CpuHasWideSampling();

}  // namespace kit
