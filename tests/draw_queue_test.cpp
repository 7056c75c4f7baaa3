// Queued drawing, carried out band by band, against drawing each at once.
#include <gtest/gtest.h>

#include <vector>

#include "kit/draw/backscreen.h"
#include "kit/draw/draw_queue.h"
#include "kit/pictures/image_store.h"
#include "kit/kit.h"
#include "kit/draw/row_bands.h"
#include "tests/support/png_maker.h"

namespace {

class DrawQueue : public ::testing::Test {
protected:
    void SetUp() override {
        kit::ResetDrawState();
        ReleaseAllImages();
    }
    void TearDown() override {
        kit::SetDrawQueueing(true);
        kit::SetRowBandHelper(false);
        kit::ResetDrawState();
        ReleaseAllImages();
    }
    int Load(const char* name, int w, int h, const std::vector<uint32_t>& argb) {
        return LoadImageFile(testpng::WriteTemp(name, testpng::Rgba(w, h, argb)).c_str());
    }
    // A 64x64 picture of one colour, 0xAARRGGBB.
    static int Solid(uint32_t argb) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 64 * 64; ++i)
            for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<uint8_t>(argb >> shift));
        return kit::AddImage(kit::MakeImageFromRgba(rgba.data(), 64, 64, 64 * 4));
    }
    static std::vector<uint32_t> Screen() {
        const uint32_t* pixels = kit::BackScreenPixels();
        return {pixels, pixels + kit::kScreenWidth * kit::kScreenHeight};
    }
};

std::vector<uint32_t> Noise(int w, int h, uint32_t alphaOr) {
    std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < argb.size(); ++i) argb[i] = static_cast<uint32_t>(i * 2654435761u) | alphaOr;
    return argb;
}

TEST_F(DrawQueue, LeavesTheSamePixelsAsDrawingEachAtOnce) {
    const int wide = Load("wide.png", 2000, 120, Noise(2000, 120, 0xFF000000u));    // opaque, wider than the screen
    const int soft = Load("soft.png", 300, 200, Noise(300, 200, 0x30000000u));      // partly transparent
    const int backdrop = Load("backdrop.png", 1920, 1080, Noise(1920, 1080, 0xFF000000u));
    // Each way draws the same frames: a cleared screen drawn on in part (the
    // clear must come first), whole rows covered over earlier drawings, draw
    // state changes between drawings, drawings that read the screen at once
    // (triangles) among queued ones, and a clear and a backdrop that make
    // everything queued before them moot.
    auto frames = [&] {
        std::vector<std::vector<uint32_t>> shown;
        ClearScreen(nullptr);
        DrawRect(100, 100, 700, 500, 0x336699, 1);
        DrawImage(40, 60, soft, 1);
        DrawImage(-30, 300, wide, 1);
        SetDrawBrightness(200, 120, 255);
        DrawImageTransformed(900, 520, 2.3, 0.7, soft, 1, 1, 0);
        DrawTriangle(50, 700, 900, 650, 400, 1000, 0xFF8800, 1);
        SetBlendMode(1, 90);
        DrawImage(850, 380, soft, 1);
        DrawRect(0, 900, 1920, 1000, 0xFFFFFF, 1);
        DrawRadialGauge(1400, 700, 63.0, soft, 10.0, 1.5, 0, 1);
        kit::ResetDrawState();
        DrawRect(0, 950, 1920, 1080, 0x00FF00, 1);
        shown.push_back(Screen());
        DrawImage(10, 10, soft, 1);
        ClearScreen(nullptr);
        DrawImage(500, 500, soft, 1);
        shown.push_back(Screen());
        DrawRect(0, 0, 1920, 1080, 0x123456, 1);
        DrawImage(0, 0, backdrop, 1);
        DrawImage(1700, 900, soft, 1);
        shown.push_back(Screen());
        return shown;
    };
    kit::SetDrawQueueing(false);
    const auto atOnce = frames();
    kit::SetDrawQueueing(true);
    const auto queued = frames();
    kit::SetRowBandHelper(true);
    const auto shared = frames();
    ASSERT_EQ(atOnce.size(), 3u);
    for (size_t f = 0; f < atOnce.size(); ++f) {
        EXPECT_TRUE(queued[f] == atOnce[f]) << "frame " << f;
        EXPECT_TRUE(shared[f] == atOnce[f]) << "frame " << f << " with the helper";
    }
    // The frames did show drawings: the cleared one is not all clear.
    EXPECT_EQ(atOnce[1][0], 0u);
    EXPECT_NE(atOnce[1][600 * kit::kScreenWidth + 600], 0u);
}

TEST_F(DrawQueue, ReleasingAnImageFirstCarriesOutWhatDrawsIt) {
    for (bool all : {false, true}) {
        ClearScreen(nullptr);
        // Made in memory: a loaded file's pixels may also be kept for a later load of it.
        const int red = Solid(0xFFFF0000u);
        DrawImage(200, 200, red, 1);
        DrawImageTransformed(600, 300, 1.5, 0.5, red, 1);
        if (all) {
            ReleaseAllImages();
        } else {
            ReleaseImage(red);
        }
        // New pictures may reuse the released memory before the screen is read.
        for (int i = 0; i < 4; ++i) Solid(0xFF0000FFu);
        const uint32_t* screen = kit::BackScreenPixels();
        EXPECT_EQ(screen[220 * kit::kScreenWidth + 220], 0xFF0000u) << all;
        EXPECT_EQ(screen[300 * kit::kScreenWidth + 600], 0xFF0000u) << all;
    }
}

}  // namespace
