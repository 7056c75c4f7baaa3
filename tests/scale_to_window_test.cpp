/*
 * Checks kit::ScaleToWindow by scaling pictures into an in-memory surface and reading the pixels
 * back. A Surface starts out filled with one marker colour and hands out a target that points into
 * its own pixels, so a test can examine both the picture and the margin around it. Whole-number
 * factors must repeat pixels exactly, other sizes must stay smooth, and a partial rescale must
 * equal a full one. The noise comes from fixed seeds, so a failure repeats on the next run.
 */
#include "kit/window/scale_to_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kUntouched = 0x00ABCDEF;

struct Surface {
    int width, height;
    std::vector<uint32_t> pixels;
    Surface(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, kUntouched) {}
    // The target borrows this surface's pixels, with rows of width * 4 bytes, so the surface must
    // outlive it and the vector must not be resized meanwhile.
    kit::ScaleTarget Target(int x, int y, int w, int h) { return {pixels.data(), width * 4, width, height, x, y, w, h}; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

std::vector<uint32_t> Noise(int width, int height) {
    std::mt19937 rng(7);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (uint32_t& p : pixels) p = rng() & 0xFFFFFF;
    return pixels;
}

// Nothing outside the picture's rectangle is written.
void ExpectUntouchedOutside(const Surface& s, int x, int y, int w, int h) {
    for (int py = 0; py < s.height; ++py) {
        for (int px = 0; px < s.width; ++px) {
            // The rectangle is half-open: x + w and y + h already lie outside it, and a rectangle
            // of zero size leaves the whole surface to be checked.
            if (px < x || px >= x + w || py < y || py >= y + h) {
                ASSERT_EQ(s.At(px, py), kUntouched) << px << "," << py;
            }
        }
    }
}

TEST(ScaleToWindow, AWholeNumberOfTimesTheSizeRepeatsEveryPixelExactly) {
    struct Case {
        int width, height, factor;
    } cases[] = {{8, 6, 2}, {5, 3, 3}, {480, 270, 2}};  // the last is large enough to be shared with the helper
    for (const Case& c : cases) {
        const std::vector<uint32_t> source = Noise(c.width, c.height);
        const int w = c.width * c.factor, h = c.height * c.factor;
        // Placed at (2, 1), the picture leaves 2 columns free on the left, 3 on the right, 1 row
        // above and 2 below, so an overrun on any side shows.
        Surface s(w + 5, h + 3);
        ASSERT_TRUE(kit::ScaleToWindow(source.data(), c.width, c.height, s.Target(2, 1, w, h)));
        // At factor 2, output columns 4 and 5 both come from source column 2.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(s.At(2 + x, 1 + y), source[(y / c.factor) * c.width + x / c.factor])
                    << c.width << "x" << c.height << " times " << c.factor << " at " << x << "," << y;
        ExpectUntouchedOutside(s, 2, 1, w, h);
    }
}

TEST(ScaleToWindow, OtherSizesAreSmoothAndStayInTheirRectangle) {
    // A left-to-right ramp, up and down in size: each row rises, every row
    // alike, and one colour stays that colour.
    const int width = 256, height = 96;
    std::vector<uint32_t> ramp(static_cast<size_t>(width) * height);
    // Column 255 gives 0xFFFFFF, so 256 is the widest ramp that can rise by one per column without
    // overflowing a channel.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ramp[static_cast<size_t>(y) * width + x] = 0x010101u * static_cast<uint32_t>(x);
    const std::vector<uint32_t> flat(ramp.size(), 0x336699);
    for (const auto& [w, h] : {std::pair{341, 128}, std::pair{182, 68}, std::pair{683, 256}}) {
        Surface s(w + 10, h + 4);
        ASSERT_TRUE(kit::ScaleToWindow(ramp.data(), width, height, s.Target(5, 2, w, h)));
        ExpectUntouchedOutside(s, 5, 2, w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 1; x < w; ++x) ASSERT_GE(s.At(5 + x, 2 + y) & 0xFF, s.At(4 + x, 2 + y) & 0xFF) << w << " " << x;
            ASSERT_EQ(s.At(5 + w / 2, 2 + y), s.At(5 + w / 2, 2)) << w << " row " << y;
        }
        // Smoothing may blend the outermost columns with their neighbours, so the ends may miss 0
        // and 255 by up to 2.
        EXPECT_LE(s.At(5, 2) & 0xFF, 2u) << w;
        EXPECT_GE(s.At(4 + w, 2) & 0xFF, 253u) << w;
        ASSERT_TRUE(kit::ScaleToWindow(flat.data(), width, height, s.Target(5, 2, w, h)));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(s.At(5 + x, 2 + y), 0x336699u) << w << " at " << x << "," << y;
    }
}

// A frame rescales only the rows its changed bands reach: the picture must
// come out as scaling it whole does, at the screens' own heights.
TEST(ScaleToWindow, RescalingTheChangedRowsGivesWhatScalingTheWholeGives) {
    constexpr int width = 24, height = 1080;
    const std::vector<kit::RowSpan> changes = {{0, 16}, {16, 32}, {560, 784}, {1071, 1080}, {1064, 1080}, {300, 301}};
    for (const int targetHeight : {768, 720, 1440, 2160, 647, 1081}) {
        const int targetWidth = 37;
        std::vector<uint32_t> source = Noise(width, height);
        Surface partial(targetWidth + 2, targetHeight + 2), whole(targetWidth + 2, targetHeight + 2);
        // The partial surface needs one full scaling first, because the later calls rewrite only
        // the rows a change reaches.
        ASSERT_TRUE(kit::ScaleToWindow(source.data(), width, height, partial.Target(1, 1, targetWidth, targetHeight)));
        std::mt19937 rng(targetHeight);
        for (const kit::RowSpan& change : changes) {
            for (int y = change.from; y < change.to; ++y)
                for (int x = 0; x < width; ++x) source[static_cast<size_t>(y) * width + x] = rng() & 0xFFFFFF;
            kit::RowSpan rewritten{};
            ASSERT_TRUE(kit::ScaleToWindow(source.data(), width, height, partial.Target(1, 1, targetWidth, targetHeight),
                                           change, &rewritten));
            // The largest change, 224 of 1080 rows, is about a fifth of the height, so a call that
            // rescaled everything would break this bound.
            EXPECT_LT(rewritten.to - rewritten.from, targetHeight / 2) << targetHeight;
            // Changes pile up in source, so the whole picture is made anew for each one; a row
            // left stale by an earlier partial call would still differ here.
            ASSERT_TRUE(kit::ScaleToWindow(source.data(), width, height, whole.Target(1, 1, targetWidth, targetHeight)));
            for (int y = 0; y < whole.height; ++y)
                for (int x = 0; x < whole.width; ++x)
                    ASSERT_EQ(partial.At(x, y), whole.At(x, y)) << "to a height of " << targetHeight << ", rows "
                                                                << change.from << "-" << change.to << " changed, at "
                                                                << x << "," << y;
        }
    }
}

TEST(ScaleToWindow, RefusesARectangleOutsideTheSurface) {
    const std::vector<uint32_t> source = Noise(8, 6);
    Surface s(20, 10);
    // On the 20 by 10 surface these start left of it, end at column 21, end at row 11, and have no
    // width.
    for (const kit::ScaleTarget& t : {s.Target(-1, 0, 16, 10), s.Target(5, 0, 16, 10), s.Target(0, 1, 20, 10),
                                      s.Target(0, 0, 0, 10)})
        EXPECT_FALSE(kit::ScaleToWindow(source.data(), 8, 6, t));
    ExpectUntouchedOutside(s, 0, 0, 0, 0);
}

}  // namespace
