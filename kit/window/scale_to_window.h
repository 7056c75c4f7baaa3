// The back screen scaled into the window's own surface, for windows and
// screens of any other size than the back screen's.
#pragma once

#include <cstdint>

namespace kit {

struct ScaleTarget {
    uint32_t* pixels;  // 0x00RRGGBB, the window surface's rows
    int pitchBytes;
    int surfaceWidth, surfaceHeight;
    int x, y, width, height;  // the letterboxed picture within the surface
};

struct RowSpan {
    int from, to;  // rows [from, to)
};

// Fills the target rectangle from the width x height source (rows of width
// pixels) and nothing outside it: repeating pixels where it is a whole number
// of times the source's size (exact, and cheap), smoothly (bilinear) otherwise.
// The rows are shared with the band helper thread. False when it cannot.
bool ScaleToWindow(const uint32_t* source, int width, int height, const ScaleTarget& target);

// The same for the rows of the target that source rows `changed` reach, and
// as much more as the scaler finds simpler; *rewritten gets the target's
// rows it filled, counted from the rectangle's top. Every pixel comes out as
// scaling the whole picture makes it.
bool ScaleToWindow(const uint32_t* source, int width, int height, const ScaleTarget& target, RowSpan changed,
                   RowSpan* rewritten);

}  // namespace kit
