// DrawImageCycle against the DrawImage calls it stands for: random piles of
// images with soft edges, every draw state, clipped at the screen's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "kit/draw/backscreen.h"
#include "kit/pictures/image_store.h"
#include "kit/kit.h"

namespace {

// Draws the same pile of images twice, once by nested DrawImage loops and once by a single
// DrawImageCycle call, and requires equal pixels. FillWindow paints a random backdrop around the
// spot, Window copies it, and Restore puts it back so both ways start alike. All three clip the
// same square to the screen and walk it row by row, which Restore's running index relies on.
constexpr int kMargin = 40;  // images are at most 27 pixels wide or high

class ImageCycle : public ::testing::Test {
protected:
    void SetUp() override {
        // Draw state and images outlive a test, so both are reset on the way in and out.
        kit::ResetDrawState();
        ReleaseAllImages();
    }
    void TearDown() override {
        kit::ResetDrawState();
        ReleaseAllImages();
    }

    // An image whose alpha runs through clear, faint, half and opaque.
    int RandomImage(int width, int height) {
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            for (int c = 0; c < 3; ++c) rgba[i + c] = uint8_t(Uniform(0, 255));
            // Opaque fills 3 of the 11 slots, so solid pixels come up more often than any one
            // other alpha.
            static constexpr int kAlphas[] = {0, 1, 2, 7, 60, 128, 200, 254, 255, 255, 255};
            rgba[i + 3] = uint8_t(kAlphas[Uniform(0, 10)]);
        }
        return kit::AddImage(kit::MakeImageFromRgba(rgba.data(), width, height, width * 4));
    }

    // Random colours in a window a little wider than anything drawn at (x, y).
    void FillWindow(int x, int y) {
        uint32_t* screen = kit::BackScreenPixels();
        for (int sy = std::max(0, y - kMargin); sy < std::min(kit::kScreenHeight, y + kMargin); ++sy)
            for (int sx = std::max(0, x - kMargin); sx < std::min(kit::kScreenWidth, x + kMargin); ++sx)
                screen[sy * kit::kScreenWidth + sx] = uint32_t(Uniform(0, 0xFFFFFF));
    }

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // A fixed seed, new with each test's fixture, so a failing trial comes back on the next run.
    std::mt19937 rng_{7};
};

// The pixels around (x, y), where a draw there may reach and a little beyond.
std::vector<uint32_t> Window(int x, int y) {
    // Near an edge the copy shrinks: at (-7, 500) it keeps columns 0 to 32, and at (-40, -40) it
    // is empty.
    std::vector<uint32_t> pixels;
    const uint32_t* screen = kit::BackScreenPixels();
    for (int sy = std::max(0, y - kMargin); sy < std::min(kit::kScreenHeight, y + kMargin); ++sy)
        for (int sx = std::max(0, x - kMargin); sx < std::min(kit::kScreenWidth, x + kMargin); ++sx)
            pixels.push_back(screen[sy * kit::kScreenWidth + sx]);
    return pixels;
}

void Restore(int x, int y, const std::vector<uint32_t>& pixels) {
    uint32_t* screen = kit::BackScreenPixels();
    size_t i = 0;
    for (int sy = std::max(0, y - kMargin); sy < std::min(kit::kScreenHeight, y + kMargin); ++sy)
        for (int sx = std::max(0, x - kMargin); sx < std::min(kit::kScreenWidth, x + kMargin); ++sx)
            screen[sy * kit::kScreenWidth + sx] = pixels[i++];
}

TEST_F(ImageCycle, LeavesTheSamePixelsAsTheDrawImageCallsItStandsFor) {
    const int images[] = {RandomImage(20, 20), RandomImage(20, 20), RandomImage(13, 27), RandomImage(1, 1)};
    struct State {
        int blend, param, r, g, b;
    };
    const State states[] = {{0, 0, 255, 255, 255}, {1, 100, 255, 255, 255}, {0, 0, 90, 255, 30}, {1, 3, 200, 10, 255}};
    const int positions[][2] = {{300, 200}, {-7, 500}, {1910, 1075}, {1000, -19}, {-40, -40}, {1920, 10}};
    for (int trial = 0; trial < 60; ++trial) {
        const State& s = states[trial % 4];
        const int transFlag = trial % 5 == 4 ? 0 : 1;
        const int* at = positions[trial % 6];
        std::vector<int> cycle(static_cast<size_t>(Uniform(1, 4)));
        // About one entry in eight is a bad handle, which the cycle has to pass over just as
        // DrawImage does.
        for (int& h : cycle) h = Uniform(0, 7) == 0 ? -1 : images[Uniform(0, 3)];
        const int repeats = trial % 3 == 0 ? Uniform(1, 3) : Uniform(100, 400);

        FillWindow(at[0], at[1]);
        SetBlendMode(s.blend, s.param);
        SetDrawBrightness(s.r, s.g, s.b);
        const std::vector<uint32_t> before = Window(at[0], at[1]);
        for (int r = 0; r < repeats; ++r)
            for (int h : cycle) DrawImage(at[0], at[1], h, transFlag);
        const std::vector<uint32_t> expected = Window(at[0], at[1]);
        // The backdrop has to go back first, or the second pile would blend with the pixels of the
        // first.
        Restore(at[0], at[1], before);
        DrawImageCycle(at[0], at[1], cycle.data(), int(cycle.size()), repeats, transFlag);
        ASSERT_TRUE(Window(at[0], at[1]) == expected) << "trial " << trial;
    }
}

TEST_F(ImageCycle, NothingToDrawIsRefusedOrIgnored) {
    const int image = RandomImage(4, 4);
    const int none[] = {-1, 12345};
    EXPECT_EQ(DrawImageCycle(0, 0, none, 2, 5, 1), -1);
    EXPECT_EQ(DrawImageCycle(0, 0, nullptr, 2, 5, 1), -1);
    EXPECT_EQ(DrawImageCycle(0, 0, &image, 0, 5, 1), -1);
    EXPECT_EQ(DrawImageCycle(0, 0, &image, 1, 0, 1), -1);
    FillWindow(10, 100);
    // This window spans columns 0 to 49 and rows 60 to 139, so it would catch a stray pixel from
    // either draw below.
    const std::vector<uint32_t> before = Window(10, 100);
    // Four pixels wide from x = -4 ends at column -1. Valid images that leave no mark return 0,
    // unlike the refused arguments above.
    EXPECT_EQ(DrawImageCycle(-4, 100, &image, 1, 3, 1), 0) << "off the screen";
    SetBlendMode(1, 0);
    EXPECT_EQ(DrawImageCycle(10, 100, &image, 1, 3, 1), 0) << "invisible";
    EXPECT_TRUE(Window(10, 100) == before);
}

}  // namespace
