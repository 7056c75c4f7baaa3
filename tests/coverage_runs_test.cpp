// Painting a glyph run by run must give exactly what painting its whole
// mask gives, at every opacity and at the screen's edges.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <random>
#include <vector>

#include "assets/font_file.h"
#include "kit/draw/backscreen.h"
#include "kit/kit.h"

namespace {

// The pixels around (x, y, width, height), painted over noise.
std::vector<uint32_t> AreaAfter(int x, int y, int width, int height, const std::function<void()>& paint) {
    const int x0 = std::max(x - 2, 0), x1 = std::min(x + width + 2, kit::kScreenWidth);
    const int y0 = std::max(y - 2, 0), y1 = std::min(y + height + 2, kit::kScreenHeight);
    uint32_t* screen = kit::BackScreenPixels();
    std::minstd_rand random(9);
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) screen[py * kit::kScreenWidth + px] = random() & 0xFFFFFF;
    paint();
    std::vector<uint32_t> area;
    for (int py = y0; py < y1; ++py)
        area.insert(area.end(), screen + py * kit::kScreenWidth + x0, screen + py * kit::kScreenWidth + x1);
    return area;
}

// Paints mask whole and by its runs at each opacity and place (rgb for the
// whole mask, runsRgb for the runs) and expects the same pixels.
void ExpectRunsPaintLikeTheWholeMask(const assets::CoverageMask& mask, std::initializer_list<int> opacities,
                                     std::initializer_list<std::pair<int, int>> places, uint32_t rgb,
                                     uint32_t runsRgb) {
    for (int opacity : opacities) {
        for (const std::pair<int, int>& place : places) {
            // Named copies: clang before 16 cannot capture structured bindings.
            const int x = place.first, y = place.second;
            SCOPED_TRACE(testing::Message() << "opacity " << opacity << " at " << x << "," << y);
            SetBlendMode(1, opacity);
            const auto whole = AreaAfter(x, y, mask.width, mask.height, [&] {
                kit::PaintCoverage(x, y, mask.width, mask.height, mask.pixels.data(), mask.width, rgb);
            });
            const auto runs = AreaAfter(x, y, mask.width, mask.height, [&] {
                kit::PaintCoverageRuns(x, y, mask.width, mask.height, mask.runs.data(), mask.runs.size(),
                                       mask.pixels.data(), mask.width, runsRgb);
            });
            ASSERT_FALSE(whole.empty());
            EXPECT_TRUE(whole == runs);
        }
    }
    kit::ResetDrawState();
}

TEST(CoverageRuns, PaintExactlyWhatTheWholeMaskPaints) {
    assets::CoverageMask mask;
    mask.width = 67;
    mask.height = 23;
    std::mt19937 random(3);
    for (int i = 0; i < mask.width * mask.height; ++i) {
        const uint32_t r = random() % 10;
        mask.pixels.push_back(r < 4 ? 0 : r < 8 ? 255 : static_cast<uint8_t>(random()));
    }
    assets::FindCoverageRuns(&mask);
    ASSERT_FALSE(mask.runs.empty());
    for (const kit::CoverageRun& run : mask.runs) {
        for (int i = run.start; i < run.start + run.length; ++i) {
            const uint8_t c = mask.pixels[run.row * mask.width + i];
            ASSERT_TRUE(run.solid ? c == 255 : c != 0 && c != 255);
        }
    }
    // The runs' colour has a top byte, which painting ignores.
    ExpectRunsPaintLikeTheWholeMask(mask, {255, 254, 180, 1, 0}, {{100, 200}, {-30, -10}, {1900, 1070}}, 0x3A7FC1,
                                    0xFF3A7FC1);
}

// Rows of clear gaps, partly covered ramps and solid stretches of many
// lengths, painted by their runs joined as glyph caches keep them: long solid
// runs filled on their own (also under an opacity), stretches mixed four
// pixels at a time with tails of one to three, and gaps short enough to be
// mixed over or long enough to part two stretches.
TEST(CoverageRuns, StretchesOfEveryLengthPaintLikeTheWholeMask) {
    assets::CoverageMask mask;
    mask.width = 61;
    for (int gap : {1, 3, 8, 9, 13}) {
        for (int ramp : {1, 2, 3, 5, 7}) {
            for (int solid : {1, 4, 7, 8, 9, 17}) {
                for (bool solidFirst : {false, true}) {
                    std::vector<uint8_t> row;
                    while (static_cast<int>(row.size()) < mask.width) {
                        if (solidFirst) row.insert(row.end(), solid, 255);
                        row.insert(row.end(), gap, 0);
                        for (int i = 0; i < ramp; ++i) row.push_back(static_cast<uint8_t>(20 + 230 * i / ramp));
                        if (!solidFirst) row.insert(row.end(), solid, 255);
                    }
                    mask.pixels.insert(mask.pixels.end(), row.begin(), row.begin() + mask.width);
                    ++mask.height;
                }
            }
        }
    }
    assets::FindCoverageRuns(&mask);
    mask.runs = kit::JoinCoverageRuns(mask.runs);
    ExpectRunsPaintLikeTheWholeMask(mask, {255, 254, 180, 1}, {{301, 17}, {-7, -45}, {1883, 1000}}, 0xC0567E,
                                    0xC0567E);
}

}  // namespace
