// What a decoded picture keeps for drawing: straight colours, premultiplied
// pixels and the clear / solid / partial runs of every row.
#include "kit/pictures/image_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(ImageStore, PremultipliesEveryChannelByEveryAlphaWithRounding) {
    // Row a holds alpha a; column c holds c in red, 255 - c in green and c / 2 in blue.
    // The width of 257 leaves a tail after every group of four.
    const int width = 257, height = 256;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int a = 0; a < height; ++a)
        for (int c = 0; c < width; ++c) {
            uint8_t* p = &rgba[(static_cast<size_t>(a) * width + c) * 4];
            const int v = c % 256;
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(255 - v);
            p[2] = static_cast<uint8_t>(v / 2);
            p[3] = static_cast<uint8_t>(a);
        }
    const auto image = kit::MakeImageFromRgba(rgba.data(), width, height, width * 4);
    auto scaled = [](int channel, int alpha) { return static_cast<uint32_t>(std::lround(channel * alpha / 255.0)); };
    for (int a = 0; a < height; ++a)
        for (int c = 0; c < width; ++c) {
            const int v = c % 256;
            const uint32_t colour = (uint32_t(v) << 16) | (uint32_t(255 - v) << 8) | uint32_t(v / 2);
            const uint32_t premul =
                (uint32_t(a) << 24) | (scaled(v, a) << 16) | (scaled(255 - v, a) << 8) | scaled(v / 2, a);
            ASSERT_EQ(image->ColourRow(a)[c], colour) << c << "," << a;
            ASSERT_EQ(image->PremulRow(a)[c], premul) << c << "," << a;
        }
}

TEST(ImageStore, RowsSplitIntoRunsOfHowTheyDraw) {
    using K = kit::AlphaRun::Kind;
    // Runs of every kind, starting and ending inside and at the edges of groups of four.
    const int alphas[] = {0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 128, 0, 0, 0, 255,
                          1, 254, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255};
    const int width = static_cast<int>(std::size(alphas));
    std::vector<uint8_t> rgba;
    for (int a : alphas) rgba.insert(rgba.end(), {10, 20, 30, static_cast<uint8_t>(a)});
    const auto image = kit::MakeImageFromRgba(rgba.data(), width, 1, width * 4);
    const struct {
        int start, end;
        K kind;
    } expected[] = {{0, 5, K::Clear},    {5, 12, K::Solid},   {12, 13, K::Partial}, {13, 16, K::Clear},
                    {16, 17, K::Solid},  {17, 19, K::Partial}, {19, 27, K::Clear},  {27, 32, K::Solid}};
    ASSERT_EQ(image->rowRuns.size(), 2u);
    ASSERT_EQ(image->rowRuns[1] - image->rowRuns[0], std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const kit::AlphaRun& run = image->runs[image->rowRuns[0] + i];
        EXPECT_EQ(run.start, expected[i].start) << i;
        EXPECT_EQ(run.end, expected[i].end) << i;
        EXPECT_EQ(run.kind, expected[i].kind) << i;
    }
    EXPECT_FALSE(image->opaque);
}

}  // namespace
