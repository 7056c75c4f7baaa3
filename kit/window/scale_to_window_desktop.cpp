#include "kit/window/scale_to_window.h"

#include <pixman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "kit/draw/row_bands.h"

namespace kit {

namespace {

struct Scaling {
    const uint32_t* source;
    int width, height;
    ScaleTarget target;
    bool whole;  // a whole number of times the source's size
    std::atomic<bool> failed;
};

// pixman's images carry state it fills in as it draws, so each band makes its
// own pair over the same pixels: no two threads share one.
void ScaleRows(void* context, int rowFrom, int rowTo) {
    auto* s = static_cast<Scaling*>(context);
    const ScaleTarget& t = s->target;
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_x8r8g8b8, s->width, s->height,
                                                    const_cast<uint32_t*>(s->source), s->width * 4);
    pixman_image_t* to =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, t.surfaceWidth, t.surfaceHeight, t.pixels, t.pitchBytes);
    if (!from || !to) {
        s->failed = true;
    } else {
        pixman_transform_t scale;
        pixman_transform_init_scale(&scale, pixman_double_to_fixed(static_cast<double>(s->width) / t.width),
                                    pixman_double_to_fixed(static_cast<double>(s->height) / t.height));
        pixman_image_set_transform(from, &scale);
        pixman_image_set_filter(from, s->whole ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
        // The edge pixels, not black, beside the picture's first and last rows and columns.
        pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, rowFrom, 0, 0, t.x, t.y + rowFrom, t.width,
                                 rowTo - rowFrom);
    }
    if (from) pixman_image_unref(from);
    if (to) pixman_image_unref(to);
}

// Bilinear sampling reads the two source rows around each target row's
// centre, (row + 0.5) * height / target height - 0.5, and repeating reads
// the one below it: the target rows whose centres fall within a row of the
// changed ones, and one more each side for pixman's fixed-point rounding.
RowSpan TargetRows(int height, int targetHeight, RowSpan changed) {
    if (changed.from <= 0 && changed.to >= height) return {0, targetHeight};
    const double perRow = static_cast<double>(targetHeight) / height;
    const int from = static_cast<int>(std::floor((changed.from - 0.5) * perRow - 0.5)) - 1;
    const int to = static_cast<int>(std::ceil((changed.to + 0.5) * perRow - 0.5)) + 1;
    return {std::clamp(from, 0, targetHeight), std::clamp(to, 0, targetHeight)};
}

}  // namespace

bool ScaleToWindow(const uint32_t* source, int width, int height, const ScaleTarget& target) {
    RowSpan rewritten;
    return ScaleToWindow(source, width, height, target, RowSpan{0, height}, &rewritten);
}

bool ScaleToWindow(const uint32_t* source, int width, int height, const ScaleTarget& target, RowSpan changed,
                   RowSpan* rewritten) {
    *rewritten = RowSpan{0, 0};
    if (width <= 0 || height <= 0 || target.width <= 0 || target.height <= 0 || target.x < 0 || target.y < 0 ||
        target.x + target.width > target.surfaceWidth || target.y + target.height > target.surfaceHeight)
        return false;
    const bool whole = target.width % width == 0 && target.height % height == 0 &&
                       target.width / width == target.height / height;
    const RowSpan rows = TargetRows(height, target.height, changed);
    if (rows.from >= rows.to) return true;
    Scaling scaling{source, width, height, target, whole, {false}};
    ForRowBands(rows.from, rows.to, int64_t{target.width} * (rows.to - rows.from), ScaleRows, &scaling);
    if (scaling.failed) return false;
    *rewritten = rows;
    return true;
}

}  // namespace kit
