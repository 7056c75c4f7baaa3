// DrawImageCycle: a pile of images at one place, worked out pixel by pixel.
// Pixels are independent and a draw is a fixed function of the pixel below,
// so a pixel's result needs only its own column through the pile: from the
// last image that covers it opaquely on, or, where none does, pass after pass
// until a whole pass through the sequence leaves it unchanged, after which
// every further pass would too.
#include <algorithm>
#include <vector>

#include "kit/draw/backscreen.h"
#include "kit/draw/frame_record.h"
#include "kit/pictures/image_store.h"
#include "kit/kit.h"
#include "kit/draw/span_blend.h"

namespace {

int DrawImageCycleNow(int x, int y, const int* handles, int count, int repeats, int transFlag) {
    std::vector<const kit::Image*> images(static_cast<size_t>(count));
    int width = 0, height = 0;
    bool any = false;
    for (int k = 0; k < count; ++k) {
        images[k] = kit::FindImage(handles[k]);
        if (!images[k]) continue;
        images[k] = &images[k]->MipLevel(0);
        any = true;
        width = std::max(width, images[k]->width);
        height = std::max(height, images[k]->height);
    }
    if (!any) return -1;
    const kit::Paint paint = kit::CurrentPaint();
    if (paint.Invisible()) return 0;
    const bool plain = paint.Plain();
    const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(int64_t{x} + width, kit::kScreenWidth);
    const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(int64_t{y} + height, kit::kScreenHeight);
    if (x0 >= x1 || y0 >= y1) return 0;

    // Row by row: where each image's row starts, or null where the image does
    // not reach. Then, per pixel, what each image would put there as
    // DrawImage does (0 where it puts nothing).
    std::vector<const uint32_t*> rows(static_cast<size_t>(count));
    std::vector<int> rowWidths(static_cast<size_t>(count));
    std::vector<uint32_t> column(static_cast<size_t>(count));
    auto source = [&](int k, int ix) -> uint32_t {
        if (!rows[k] || ix >= rowWidths[k]) return 0;
        uint32_t p = transFlag ? rows[k][ix] : rows[k][ix] | 0xFF000000u;
        if (p >> 24 != 0 && !plain) p = kit::Modulate(p, paint);
        return p;
    };
    uint32_t* screen = kit::PixelsForRows(static_cast<int>(y0), static_cast<int>(y1));
    for (int64_t sy = y0; sy < y1; ++sy) {
        const int iy = static_cast<int>(sy - y);
        for (int k = 0; k < count; ++k) {
            const kit::Image* image = images[k];
            const bool reaches = image && iy < image->height;
            rows[k] = reaches ? (transFlag ? image->PremulRow(iy) : image->ColourRow(iy)) : nullptr;
            rowWidths[k] = reaches ? image->width : 0;
        }
        uint32_t* dst = screen + sy * kit::kScreenWidth;
        auto resolve = [&](int64_t sx) {
            const int ix = static_cast<int>(sx - x);
            // Look from the top of the pile down for an opaque pixel: every
            // pass ends the same way from there, so one is enough.
            int from = count;
            uint32_t top = 0;
            while (from > 0) {
                top = source(from - 1, ix);
                if (top >> 24 == 255) break;
                --from;
            }
            uint32_t d = dst[sx];
            if (from > 0) {
                d = top & 0x00FFFFFF;
                for (int k = from; k < count; ++k) kit::PutPremul(&d, source(k, ix), paint, true);
            } else {
                for (int k = 0; k < count; ++k) column[k] = source(k, ix);
                for (int pass = 0; pass < repeats; ++pass) {
                    const uint32_t before = d;
                    for (int k = 0; k < count; ++k) kit::PutPremul(&d, column[k], paint, true);
                    if (d == before) break;
                }
            }
            dst[sx] = d;
        };
        // Where the top image is solid and drawn plainly it alone decides:
        // copy those runs whole, as DrawImage does.
        const kit::Image* last = images[count - 1];
        if (!plain || !transFlag || !last || iy >= last->height) {
            for (int64_t sx = x0; sx < x1; ++sx) resolve(sx);
            continue;
        }
        int64_t sx = x0;
        for (uint32_t r = last->rowRuns[iy]; r < last->rowRuns[iy + 1]; ++r) {
            const kit::AlphaRun& run = last->runs[r];
            if (run.kind != kit::AlphaRun::Solid) continue;
            const int64_t a = std::max<int64_t>(int64_t{run.start} + x, x0);
            const int64_t b = std::min<int64_t>(int64_t{run.end} + x, x1);
            if (a >= b) continue;
            for (; sx < a; ++sx) resolve(sx);
            kit::PutSolidSpan(dst + a, last->ColourRow(iy) + (a - x), static_cast<int>(b - a), paint);
            sx = b;
        }
        for (; sx < x1; ++sx) resolve(sx);
    }
    return 0;
}

}  // namespace

int DrawImageCycle(int x, int y, const int* handles, int count, int repeats, int transFlag) {
    if (!handles || count <= 0 || repeats <= 0) return -1;
    std::vector<int> pile(handles, handles + count);
    kit::CallKey key(kit::DrawCall::DrawImageCycle);
    key.Add(int64_t{x}).Add(int64_t{y}).Add(int64_t{repeats}).Add(int64_t{transFlag});
    key.Add(std::string_view(reinterpret_cast<const char*>(pile.data()), pile.size() * sizeof(int)));
    return kit::RecordDrawing(key, [=, pile = std::move(pile)] {
        return DrawImageCycleNow(x, y, pile.data(), count, repeats, transFlag);
    });
}
