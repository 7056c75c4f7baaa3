// DrawImage: an untransformed copy of an image, row by row, using the image's
// alpha runs so clear pixels are skipped and solid ones copied whole.
#include <algorithm>
#include <cstdint>

#include "kit/draw/draw_queue.h"
#include "kit/draw/frame_record.h"
#include "kit/pictures/image_store.h"
#include "kit/kit.h"
#include "kit/draw/span_blend.h"

namespace {

int DrawImageNow(int x, int y, int handle, int transFlag) {
    const kit::Image* found = kit::FindImage(handle);
    if (!found) return -1;
    const kit::Image* image = &found->MipLevel(0);
    kit::Paint paint = kit::CurrentPaint();
    if (paint.Invisible()) return 0;
    int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(int64_t{x} + image->width, kit::kScreenWidth);
    int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(int64_t{y} + image->height, kit::kScreenHeight);
    if (x0 >= x1 || y0 >= y1) return 0;
    // A picture that covers the screen, or whole rows of it, with opaque
    // pixels makes drawing there first pointless.
    const bool coversRows = x <= 0 && int64_t{x} + image->width >= kit::kScreenWidth && paint.opacity == 255 &&
                            (!transFlag || image->opaque);
    const bool overwritesAll = coversRows && y <= 0 && int64_t{y} + image->height >= kit::kScreenHeight;
    uint32_t* screen = kit::QueuedScreenPixels(overwritesAll);
    auto rows = [=](int from, int to) {
        for (int sy = from; sy < to; ++sy) {
            int row = static_cast<int>(sy - y);
            uint32_t* dst = screen + static_cast<size_t>(sy) * kit::kScreenWidth;
            // Source pixel of screen column c is row start + (c - x).
            const uint32_t* colour = image->ColourRow(row);
            if (!transFlag) {
                kit::PutSolidSpan(dst + x0, colour + (x0 - x), static_cast<int>(x1 - x0), paint);
                continue;
            }
            const uint32_t* premul = image->PremulRow(row);
            for (uint32_t r = image->rowRuns[row]; r < image->rowRuns[row + 1]; ++r) {
                const kit::AlphaRun& run = image->runs[r];
                int64_t a = std::max<int64_t>(int64_t{run.start} + x, x0);
                int64_t b = std::min<int64_t>(int64_t{run.end} + x, x1);
                if (a >= b || run.kind == kit::AlphaRun::Clear) continue;
                int n = static_cast<int>(b - a);
                if (run.kind == kit::AlphaRun::Solid) {
                    kit::PutSolidSpan(dst + a, colour + (a - x), n, paint);
                } else {
                    kit::PutPremulSpan(dst + a, premul + (a - x), n, paint);
                }
            }
        }
    };
    kit::QueueRows(static_cast<int>(y0), static_cast<int>(y1), (x1 - x0) * (y1 - y0), rows, coversRows);
    return 0;
}

}  // namespace

int DrawImage(int x, int y, int handle, int transFlag) {
    kit::CallKey key(kit::DrawCall::DrawImage);
    key.Add(int64_t{x}).Add(int64_t{y}).Add(int64_t{handle}).Add(int64_t{transFlag});
    return kit::RecordDrawing(key, [=] { return DrawImageNow(x, y, handle, transFlag); });
}
