// Image and shape drawing, checked pixel by pixel on the back screen.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "kit/draw/backscreen.h"
#include "kit/handles.h"
#include "kit/pictures/image_store.h"
#include "kit/kit.h"
#include "kit/draw/row_bands.h"
#include "kit/draw/sampled_span.h"
#include "tests/support/png_maker.h"

namespace {

// Draws images and shapes onto the back screen and reads single pixels back through At, comparing
// them with values worked out by hand or with a second way of drawing the same thing. The fixture
// starts each Drawing test from default draw state, a black screen and no images, so a pixel of 0
// means nothing visible landed there. Load passes pixels through a PNG file, so file loading is
// part of the path. The last tests switch the row helper or wide sampling, which are global
// settings, and set them again before leaving.
constexpr uint32_t kGrey = 0x404040;

// No bounds check, so (x, y) must be on the screen. Pixels carry no alpha: opaque red reads
// 0xFF0000.
uint32_t At(int x, int y) { return kit::BackScreenPixels()[y * kit::kScreenWidth + x]; }

class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        kit::ResetDrawState();
        ClearScreen(nullptr);
        ReleaseAllImages();
    }
    void TearDown() override {
        kit::ResetDrawState();
        ReleaseAllImages();
    }
    // Loads straight-alpha 0xAARRGGBB pixels as an image through a PNG file.
    int Load(const char* name, int w, int h, const std::vector<uint32_t>& argb) {
        return LoadImageFile(testpng::WriteTemp(name, testpng::Rgba(w, h, argb)).c_str());
    }
    // This goes through brightness and blending like any rectangle, so it gives plain grey only in
    // the default draw state.
    void FillGrey() { DrawRect(0, 0, kit::kScreenWidth, kit::kScreenHeight, kGrey, 1); }
};

// red opaque, green half transparent, blue clear, white opaque
const std::vector<uint32_t> kFourPixels = {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFFFFFFFF};

TEST_F(Drawing, TransparencyFlagChoosesBetweenAlphaAndStraightColour) {
    int image = Load("four.png", 4, 1, kFourPixels);
    ASSERT_NE(image, -1);
    FillGrey();
    // With flag 0 alpha is dropped, and even the clear blue pixel paints at full strength.
    EXPECT_EQ(DrawImage(10, 10, image, 0), 0);
    EXPECT_EQ(DrawImage(10, 20, image, 1), 0);
    const uint32_t ignoring[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // Green at 128/255 over 0x40 grey: 0x40 * 127/255 = 0x20 for red and blue, 0x80 + 0x20 for green.
    const uint32_t honouring[] = {0xFF0000, 0x20A020, kGrey, 0xFFFFFF};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(At(10 + i, 10), ignoring[i]) << i;
        EXPECT_EQ(At(10 + i, 20), honouring[i]) << i;
    }
    EXPECT_EQ(At(14, 10), kGrey);
    EXPECT_EQ(At(9, 20), kGrey);
}

TEST_F(Drawing, BrightnessScalesEveryChannelOfImagesAndShapes) {
    int image = Load("white.png", 1, 1, {0xFFFFFFFF});
    SetDrawBrightness(128, 255, 0);
    DrawImage(0, 0, image, 1);
    DrawImage(1, 0, image, 0);
    DrawRect(2, 0, 3, 1, 0xFFFFFF, 1);
    // Grey 0x80 at brightness 128 gives 128 * 128 / 255 = 64, or 0x40, while green at 255 keeps
    // 0x80.
    DrawTriangle(3, 0, 5, 0, 3, 2, 0x808080, 1);
    EXPECT_EQ(At(0, 0), 0x80FF00u);
    EXPECT_EQ(At(1, 0), 0x80FF00u);
    EXPECT_EQ(At(2, 0), 0x80FF00u);
    EXPECT_EQ(At(3, 0), 0x408000u);
    SetDrawBrightness(300, -4, 255);  // clamped to 255, 0, 255
    DrawRect(0, 1, 1, 2, 0xFFFFFF, 1);
    EXPECT_EQ(At(0, 1), 0xFF00FFu);
}

TEST_F(Drawing, BlendLevelsMixOverWhatIsThere) {
    // Level 128 gives 64 + (255 - 64) * 128 / 255 = 160, or 0xA0. Levels outside 0 to 255 are
    // clamped, and mode 0 ignores its level.
    struct Case {
        int mode, param;
        uint32_t expected;  // white over 0x404040
    } cases[] = {
        {1, 0, kGrey},     {1, 128, 0xA0A0A0}, {1, 255, 0xFFFFFF},
        {1, 300, 0xFFFFFF}, {1, -5, kGrey},    {0, 17, 0xFFFFFF},
    };
    int image = Load("white1.png", 1, 1, {0xFFFFFFFF});
    for (const Case& c : cases) {
        // Without this the last case's blend would act on the grey backdrop too.
        kit::ResetDrawState();
        FillGrey();
        SetBlendMode(c.mode, c.param);
        DrawImage(0, 0, image, 1);
        DrawImage(1, 0, image, 0);
        DrawRect(2, 0, 3, 1, 0xFFFFFF, 1);
        // One pixel doubled around (10, 10) covers columns and rows 9 and 10, so (9, 9) is its top
        // left corner.
        DrawImageTransformed(10, 10, 2.0, 0.0, image, 1);
        for (int x : {0, 1, 2})
            EXPECT_EQ(At(x, 0), c.expected) << "mode " << c.mode << " param " << c.param << " x " << x;
        EXPECT_EQ(At(9, 9), c.expected) << "transformed, param " << c.param;
    }
}

TEST_F(Drawing, HalfTransparentPixelsCombineOpacityAndAlpha) {
    int image = Load("half.png", 1, 1, {0x80FFFFFF});
    FillGrey();
    SetBlendMode(1, 128);
    DrawImage(0, 0, image, 1);
    // coverage 128/255 * 128/255 = 64/255: 0x40 + (0xFF - 0x40) * 64/255 = 0x70
    EXPECT_EQ(At(0, 0), 0x707070u);
}

TEST_F(Drawing, ImagesAreClippedAtEveryScreenEdge) {
    int image = Load("square.png", 3, 3, std::vector<uint32_t>(9, 0xFF112233));
    // From (-2, -2) a 3 x 3 square reaches the screen with its last pixel alone; at the far corner
    // just the first one fits.
    DrawImage(-2, -2, image, 0);
    DrawImage(kit::kScreenWidth - 1, kit::kScreenHeight - 1, image, 1);
    DrawImage(-100000, 5, image, 1);
    DrawImage(2000000000, 2000000000, image, 1);
    EXPECT_EQ(At(0, 0), 0x112233u);
    EXPECT_EQ(At(1, 0), 0u);
    EXPECT_EQ(At(kit::kScreenWidth - 1, kit::kScreenHeight - 1), 0x112233u);
    EXPECT_EQ(At(kit::kScreenWidth - 2, kit::kScreenHeight - 1), 0u);
}

// 4x2: a red left column, blue elsewhere.
const std::vector<uint32_t> kRedLeft = {0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF,
                                        0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};

TEST_F(Drawing, TransformedImageIsCentredRotatedClockwiseAndMirrored) {
    int image = Load("redleft.png", 4, 2, kRedLeft);
    // Unrotated: columns 98..101, rows 99..100.
    DrawImageTransformed(100, 100, 1.0, 0.0, image, 1);
    EXPECT_EQ(At(98, 99), 0xFF0000u);
    EXPECT_EQ(At(99, 100), 0x0000FFu);
    EXPECT_EQ(At(101, 100), 0x0000FFu);
    EXPECT_EQ(At(97, 99), 0u);
    EXPECT_EQ(At(102, 99), 0u);
    // A quarter turn clockwise: 2 wide, 4 tall, the left column on top.
    DrawImageTransformed(300, 100, 1.0, std::numbers::pi / 2, image, 1);
    EXPECT_EQ(At(299, 98), 0xFF0000u);
    EXPECT_EQ(At(300, 98), 0xFF0000u);
    EXPECT_EQ(At(299, 101), 0x0000FFu);
    EXPECT_EQ(At(299, 97), 0u);
    EXPECT_EQ(At(301, 99), 0u);
    // Mirrored left to right: the red column on the right.
    DrawImageTransformed(500, 100, 1.0, 0.0, image, 1, 1, 0);
    // The picture spans columns 498 to 501, so mirroring moves red from 498 to 501.
    EXPECT_EQ(At(501, 99), 0xFF0000u);
    EXPECT_EQ(At(498, 99), 0x0000FFu);
}

TEST_F(Drawing, ScaledImageCoversItsScaledFootprint) {
    int image = Load("checker.png", 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    DrawImageTransformed(100, 100, 2.0, 0.0, image, 0);
    // 4x4 from (98, 98); corners keep their pixel's colour exactly.
    EXPECT_EQ(At(98, 98), 0xFF0000u);
    EXPECT_EQ(At(101, 98), 0x00FF00u);
    EXPECT_EQ(At(98, 101), 0x0000FFu);
    EXPECT_EQ(At(101, 101), 0xFFFFFFu);
    EXPECT_EQ(At(97, 98), 0u);
    EXPECT_EQ(At(102, 101), 0u);
    EXPECT_EQ(At(98, 102), 0u);
    // A large picture drawn at a tenth keeps its average colour (no sparkle).
    std::vector<uint32_t> stripes(200 * 200);
    // The width is even, so odd i always means an odd column: black and white columns averaging
    // 127.5.
    for (int i = 0; i < 200 * 200; ++i) stripes[i] = (i % 2) ? 0xFFFFFFFF : 0xFF000000;
    int big = Load("stripes.png", 200, 200, stripes);
    // About ten source columns fall under each pixel; picking just one would give pure black or
    // white.
    DrawImageTransformed(500, 500, 0.1, 0.0, big, 1);
    uint32_t middle = At(500, 500);
    EXPECT_NEAR(static_cast<int>(middle & 0xFF), 128, 12);
    // Nonsense scales and angles draw nothing (or something sane), never out of bounds.
    ClearScreen(nullptr);
    // C++ leaves turning NaN or 1e300 into an int undefined, so the drawing has to settle such
    // values before it works out pixel bounds. Nothing is compared here: reaching the end is the
    // check.
    for (double scale : {0.0, -1.0, 1e-300, 1e300, std::nan(""), HUGE_VAL})
        for (double angle : {0.0, 1e300, std::nan("")}) {
            DrawImageTransformed(901, 541, scale, angle, big, 1, 1, 1);
            DrawRadialGauge(901, 541, 50, big, 0, scale, 1, 0);
        }
    DrawImageTransformed(-2000000000, 2000000000, 1e9, 0.5, big, 0);
}

TEST_F(Drawing, OddSizedImagesKeepTheirPixelsAtScaleOne) {
    // An odd width has its middle inside a pixel, 1.5 from the left, so rounding must pick whole
    // pixels, columns 99 to 101, rather than mix neighbours.
    int image = Load("odd.png", 3, 1, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000});
    DrawImageTransformed(100, 100, 1.0, 0.0, image, 1, 1, 0);  // mirrored, so not the plain copy
    EXPECT_EQ(At(99, 100), 0xFF0000u);
    EXPECT_EQ(At(100, 100), 0x00FF00u);
    EXPECT_EQ(At(101, 100), 0x0000FFu);
}

TEST_F(Drawing, RadialGaugeDrawsTheClockwiseSectorFromTwelveOClock) {
    int image = Load("disc.png", 100, 100, std::vector<uint32_t>(100 * 100, 0xFFFFFFFF));
    // start and percent are the two ends of the sector as shares of a full turn clockwise, 25
    // being three o'clock; a start at or past the end draws nothing.
    struct Case {
        double start, percent;
        bool upperRight, lowerRight, lowerLeft, upperLeft;
        bool justRightOfTwelve, justLeftOfTwelve;
    } cases[] = {
        {0, 25, true, false, false, false, true, false},
        {0, 50, true, true, false, false, true, false},
        {25, 75, false, true, true, false, false, false},
        {75, 100, false, false, false, true, false, true},
        {0, 100, true, true, true, true, true, true},
        {-20, 130, true, true, true, true, true, true},  // clamped to the whole turn
        {50, 50, false, false, false, false, false, false},
        {60, 40, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        ClearScreen(nullptr);
        DrawRadialGauge(500, 500, c.percent, image, c.start);
        std::string label = std::to_string(c.start) + ".." + std::to_string(c.percent);
        EXPECT_EQ(At(530, 470) != 0, c.upperRight) << label;
        EXPECT_EQ(At(530, 530) != 0, c.lowerRight) << label;
        EXPECT_EQ(At(470, 530) != 0, c.lowerLeft) << label;
        EXPECT_EQ(At(470, 470) != 0, c.upperLeft) << label;
        // The centre line runs between columns 499 and 500, so these two pixels sit on either side
        // of twelve o'clock and show a sector that starts or ends slightly off.
        EXPECT_EQ(At(500, 455) != 0, c.justRightOfTwelve) << label;
        EXPECT_EQ(At(499, 455) != 0, c.justLeftOfTwelve) << label;
        EXPECT_EQ(At(500, 449), 0u) << "outside the picture, " << label;
    }
    // Three o'clock is where a quarter ends: the row just above is in, the row on it is not.
    ClearScreen(nullptr);
    DrawRadialGauge(500, 500, 25, image, 0);
    EXPECT_NE(At(540, 499), 0u);
    EXPECT_EQ(At(540, 500), 0u);
}

TEST_F(Drawing, RadialGaugeShowsThePicturesOwnPixelsInsideItsSector) {
    std::vector<uint32_t> picture(120 * 90);
    // The multiplier scatters the colours so that a pixel taken from a neighbouring place shows
    // up; alpha is forced to opaque.
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint32_t>(i * 2654435761u) | 0xFF000000u;
    const int image = Load("gauge.png", 120, 90, picture);
    for (double scale : {1.0, 1.7, 0.8}) {
        // The whole picture, as the scaled drawing shows it, then the sector alone.
        ClearScreen(nullptr);
        // The flip keeps scale 1.0 off the plain copy, and the gauge gets the same one.
        DrawImageTransformed(600, 400, scale, 0.0, image, 1, 1, 0);
        const std::vector<uint32_t> whole(kit::BackScreenPixels(), kit::BackScreenPixels() + kit::kScreenWidth * kit::kScreenHeight);
        ClearScreen(nullptr);
        DrawRadialGauge(600, 400, 80.0, image, 15.0, scale, 1, 0);
        const uint32_t* sector = kit::BackScreenPixels();
        long shown = 0, left = 0;
        for (size_t i = 0; i < whole.size(); ++i) {
            if (sector[i] == 0) {
                // Picture pixels the sector leaves out; a black one counts on neither side.
                left += whole[i] != 0;
                continue;
            }
            ASSERT_EQ(sector[i], whole[i]) << "at " << i % kit::kScreenWidth << "," << i / kit::kScreenWidth << " scale " << scale;
            ++shown;
        }
        // 65 % of the turn is shown.
        EXPECT_GT(shown, left) << scale;
        EXPECT_GT(left, 0) << scale;
    }
}

TEST_F(Drawing, RectangleStopsBeforeItsSecondCorner) {
    DrawRect(10, 10, 13, 12, 0xFFFFFF, 1);
    for (int y = 9; y <= 12; ++y)
        for (int x = 9; x <= 13; ++x)
            EXPECT_EQ(At(x, y) != 0, x >= 10 && x < 13 && y >= 10 && y < 12) << x << "," << y;
    ClearScreen(nullptr);
    DrawRect(24, 24, 20, 20, 0xFFFFFF, 0);  // corners given the other way round; outline only
    for (int y = 19; y <= 24; ++y)
        for (int x = 19; x <= 24; ++x) {
            // Swapped corners still cover 20 to 23: the larger coordinate is left out, whichever
            // corner holds it.
            bool inside = x >= 20 && x < 24 && y >= 20 && y < 24;
            bool border = inside && (x == 20 || x == 23 || y == 20 || y == 23);
            EXPECT_EQ(At(x, y) != 0, border) << x << "," << y;
        }
    DrawRect(-5000, -5000, 5000, 5000, 0x123456, 0);  // all of it off screen
    // The width here, 4294967294, does not fit a 32-bit int, so plain int subtraction would
    // overflow.
    DrawRect(-2147483647, -2147483647, 2147483647, 2147483647, 0x123456, 1);
    EXPECT_EQ(At(960, 540), 0x123456u);
}

// The grey level of a pixel drawn white over black: how much the shape covered it.
int Level(int x, int y) {
    const uint32_t p = At(x, y);
    // White over black must stay grey, so unequal channels mean the blending went wrong, not the
    // coverage.
    EXPECT_TRUE((p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == ((p >> 16) & 0xFF)) << x << "," << y;
    return static_cast<int>(p & 0xFF);
}

TEST_F(Drawing, RoundedRectangleIsClearAtItsCornersFullInsideAndSmoothOnItsCurves) {
    DrawRoundRect(100, 100, 140, 130, 10, 0xFFFFFF, 1);
    for (auto [x, y] : {std::pair{100, 100}, {139, 100}, {100, 129}, {139, 129}, {99, 115}, {140, 115}, {120, 130}})
        EXPECT_EQ(Level(x, y), 0) << x << "," << y;
    // The arc's centre is (110, 110). The middle of pixel (103, 103) lies 6.5 * 1.414 = 9.2 from
    // it, inside the radius of 10 by more than half a pixel's diagonal, so it is fully covered;
    // pixel (100, 100) lies 13.4 away and stays clear.
    for (auto [x, y] : {std::pair{120, 115}, {100, 115}, {139, 115}, {120, 100}, {120, 129}, {103, 103}})
        EXPECT_EQ(Level(x, y), 255) << x << "," << y;
    // From each corner inwards along the diagonal: clear, then full, never back;
    // the arc passes through pixels it only partly covers.
    for (auto [cx, cy, sx, sy] : {std::array{100, 100, 1, 1}, {139, 100, -1, 1}, {100, 129, 1, -1}, {139, 129, -1, -1}}) {
        int previous = 0, partial = 0;
        for (int k = 0; k <= 6; ++k) {
            const int level = Level(cx + sx * k, cy + sy * k);
            EXPECT_GE(level, previous) << cx << "," << cy << " step " << k;
            previous = level;
        }
        EXPECT_EQ(previous, 255);
        // The remainder is 0 for both 0 and 255, so this counts partly covered pixels alone.
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 10; ++i) partial += Level(cx + sx * i, cy + sy * j) % 255 != 0;
        EXPECT_GE(partial, 8) << cx << "," << cy;
    }
    // The four corners are mirror images of each other.
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) {
            // Columns 100 to 139 mirror as 100 + i and 139 - i, rows 100 to 129 as 100 + j and 129
            // - j.
            EXPECT_EQ(At(100 + i, 100 + j), At(139 - i, 100 + j));
            EXPECT_EQ(At(100 + i, 100 + j), At(100 + i, 129 - j));
        }
}

TEST_F(Drawing, RoundedOutlineIsARingAndOddSizesStaySafe) {
    DrawRoundRect(200, 200, 240, 230, 10, 0xFFFFFF, 0);
    EXPECT_EQ(Level(220, 215), 0);
    EXPECT_EQ(Level(200, 215), 255);
    // One pixel in from the edge is already clear, so the line is one pixel wide.
    EXPECT_EQ(Level(201, 215), 0);
    EXPECT_EQ(Level(220, 229), 255);
    EXPECT_EQ(Level(220, 228), 0);
    EXPECT_EQ(Level(200, 200), 0);
    int partial = 0;
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) partial += Level(200 + i, 200 + j) % 255 != 0;
    EXPECT_GE(partial, 8);

    // A radius beyond half the shorter side makes a capsule, not a crossed shape.
    DrawRoundRect(10, 10, 20, 40, 100, 0xFFFFFF, 1);
    // The shorter side is 10, so the radius comes down from 100 to 5 and the straight sides
    // survive between the round ends.
    EXPECT_EQ(Level(15, 25), 255);
    EXPECT_EQ(Level(10, 25), 255);
    EXPECT_EQ(Level(10, 10), 0);
    // Radius 0 is the plain rectangle.
    DrawRoundRect(300, 300, 310, 305, 0, 0x808080, 1);
    DrawRect(320, 300, 330, 305, 0x808080, 1);
    // The two shapes lie 20 columns apart, and the loop goes one pixel past each side to catch a
    // size that differs.
    for (int y = 299; y <= 305; ++y)
        for (int x = 299; x <= 310; ++x) EXPECT_EQ(At(x, y), At(x + 20, y)) << x << "," << y;
    // Off the screen, huge or empty: nothing drawn where it should not be, no crash.
    DrawRoundRect(-2147483647, -2147483647, 2147483647, 2147483647, 2147483647, 0x123456, 0);
    DrawRoundRect(500, 500, 500, 600, 20, 0xFFFFFF, 1);
    DrawRoundRect(-100, -100, -50, -50, 10, 0xFFFFFF, 1);
    EXPECT_EQ(Level(500, 550), 0);
    EXPECT_EQ(Level(0, 0), 0);
}

TEST_F(Drawing, FilledTriangleCoversPixelCentresInsideIt) {
    // Inside means x + y under 10 at the pixel's centre: (8, 0) gives 8.5 + 0.5 = 9, (9, 0) gives
    // exactly 10 and stays out.
    DrawTriangle(0, 0, 10, 0, 0, 10, 0xFFFFFF, 1);
    EXPECT_NE(At(0, 0), 0u);
    EXPECT_NE(At(8, 0), 0u);
    EXPECT_EQ(At(9, 0), 0u);  // its centre lies on the long edge
    EXPECT_NE(At(0, 8), 0u);
    EXPECT_EQ(At(0, 9), 0u);
    EXPECT_EQ(At(5, 5), 0u);
    // Two triangles sharing a diagonal, in either winding, paint each pixel once.
    FillGrey();
    // At half strength a pixel painted twice would be brighter than 0xA0A0A0 and one missed along
    // the diagonal would stay grey, so both slips show.
    SetBlendMode(1, 128);
    DrawTriangle(100, 100, 140, 100, 100, 130, 0xFFFFFF, 1);
    DrawTriangle(140, 130, 100, 130, 140, 100, 0xFFFFFF, 1);
    for (int y = 100; y < 130; ++y)
        for (int x = 100; x < 140; ++x) ASSERT_EQ(At(x, y), 0xA0A0A0u) << x << "," << y;
    EXPECT_EQ(At(140, 100), kGrey);
    EXPECT_EQ(At(100, 130), kGrey);
}

TEST_F(Drawing, TriangleOutlineTouchesItsCornersOnly) {
    DrawTriangle(50, 50, 60, 50, 50, 60, 0xFFFFFF, 0);
    // Unlike the filled shape, the outline includes its far corners, (60, 50) and (50, 60).
    for (auto [x, y] : {std::pair{50, 50}, {60, 50}, {50, 60}, {55, 50}, {50, 55}, {55, 55}})
        EXPECT_NE(At(x, y), 0u) << x << "," << y;
    EXPECT_EQ(At(52, 52), 0u);
    DrawTriangle(-3000000, 5, 3000000, 5, 0, -3000000, 0xFFFFFF, 0);  // far outside: no hang, no crash
    DrawTriangle(7, 7, 7, 7, 7, 7, 0xFFFFFF, 1);                       // degenerate: nothing filled
    EXPECT_EQ(At(7, 7), 0u);
}

TEST_F(Drawing, BadHandlesDrawNothingAndReturnMinusOne) {
    int image = Load("one.png", 1, 1, {0xFFFFFFFF});
    ASSERT_NE(image, -1);
    int released = image;
    ASSERT_EQ(ReleaseImage(released), 0);
    // The old handle must stay dead even if its slot is in use again; otherwise a stale handle
    // would draw or release someone else's image.
    int reused = Load("one-again.png", 1, 1, {0xFFFFFFFF});  // may take the same slot, a newer generation
    ASSERT_NE(reused, -1);
    // Same slot number as the live image but of the Sound kind, so the kind has to be checked as
    // well. The mask keeps the slot bits, which needs kMaxHandleSlots to be a power of two.
    int otherKind = kit::MakeHandle(kit::HandleKind::Sound, reused & (kit::kMaxHandleSlots - 1), 0);
    for (int bad : {-1, released, otherKind, 12345}) {
        int w = 7, h = 7;
        EXPECT_EQ(DrawImage(0, 0, bad, 1), -1) << bad;
        EXPECT_EQ(DrawImageTransformed(5, 5, 2.0, 1.0, bad, 1), -1) << bad;
        EXPECT_EQ(DrawRadialGauge(5, 5, 100, bad), -1) << bad;
        EXPECT_EQ(GetImageSize(bad, &w, &h), -1) << bad;
        // A failed query leaves the caller's values alone.
        EXPECT_EQ(w, 7);
        EXPECT_EQ(ReleaseImage(bad), -1) << bad;
    }
    EXPECT_EQ(At(0, 0), 0u);
    EXPECT_EQ(ReleaseImage(reused), 0);
    EXPECT_EQ(ReleaseImage(reused), -1);
}

TEST_F(Drawing, TilesAreCutRowByRowWithStrides) {
    // 5x3 picture, column c holds blue c, row r holds red r.
    std::vector<uint32_t> picture;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) picture.push_back(0xFF000000u | (r << 16) | c);
    std::string path = testpng::WriteTemp("tiles.png", testpng::Rgba(5, 3, picture));
    int handles[4];
    // With steps of 3 and 2 the tiles start at (0, 0), (3, 0), (0, 2) and (3, 2); the last ends at
    // column 4 and row 2, the picture's own edge.
    ASSERT_EQ(LoadImageTiles(path.c_str(), 4, 2, 2, 2, 1, handles, 0, 3, 2), 0);
    const uint32_t firstPixel[] = {0x000000, 0x000003, 0x020000, 0x020003};
    for (int i = 0; i < 4; ++i) {
        int w, h;
        ASSERT_EQ(GetImageSize(handles[i], &w, &h), 0);
        EXPECT_EQ(w, 2);
        EXPECT_EQ(h, 1);
        DrawImage(10 * i, 0, handles[i], 0);
        EXPECT_EQ(At(10 * i, 0), firstPixel[i]) << i;
        EXPECT_EQ(At(10 * i + 1, 0), firstPixel[i] + 1) << i;
    }
    // A tile that would reach past the picture fails the whole load.
    int more[3] = {5, 5, 5};
    // Three tiles of width 2 need 6 columns and the picture has 5. The two that fit are not kept:
    // each handle is overwritten with -1.
    EXPECT_EQ(LoadImageTiles(path.c_str(), 3, 3, 1, 2, 3, more), -1);
    for (int h : more) EXPECT_EQ(h, -1);
    EXPECT_EQ(LoadImageTiles(path.c_str(), 2, 0, 1, 2, 1, more), -1);
}

}  // namespace

namespace {

TEST(RowBands, EveryRowIsDrawnExactlyOnceWithOrWithoutTheHelper) {
    for (bool helper : {false, true}) {
        kit::SetRowBandHelper(helper);
        for (auto [from, to] : {std::pair{0, 1080}, {5, 6}, {10, 17}, {0, 0}}) {
            std::vector<int> visits(1080, 0);
            auto body = [&](int a, int b) {
                // Each row has its own counter, so bands running at the same time need no lock as
                // long as they share no row.
                for (int y = a; y < b; ++y) ++visits[y];
            };
            kit::ForRowBands(from, to, int64_t{1} << 30, body);
            for (int y = 0; y < 1080; ++y) ASSERT_EQ(visits[y], (y >= from && y < to) ? 1 : 0) << y << " " << helper;
        }
    }
    // The helper setting is global, so it goes back off for the tests that follow.
    kit::SetRowBandHelper(false);
}

TEST_F(Drawing, SharingRowsWithTheHelperDrawsTheSamePixels) {
    std::vector<uint32_t> picture(300 * 200);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = (static_cast<uint32_t>(i * 2654435761u) | 0x40000000u);
    int image = Load("noise.png", 300, 200, picture);
    std::vector<uint32_t> frames[2];
    // helper doubles as the index: frames[0] is drawn without it, frames[1] with it.
    for (bool helper : {false, true}) {
        kit::SetRowBandHelper(helper);
        ClearScreen(nullptr);
        SetDrawBrightness(200, 180, 255);
        DrawImage(-20, 700, image, 1);
        DrawImageTransformed(900, 500, 2.7, 0.4, image, 1, 1, 0);
        SetBlendMode(1, 77);
        DrawRect(100, 100, 1800, 900, 0x336699, 1);
        // The blend level would otherwise carry over to the second round's images and make the
        // frames differ.
        kit::ResetDrawState();
        frames[helper].assign(kit::BackScreenPixels(), kit::BackScreenPixels() + kit::kScreenWidth * kit::kScreenHeight);
    }
    kit::SetRowBandHelper(false);
    EXPECT_TRUE(frames[0] == frames[1]);
    // Two empty frames would be equal too, so this makes sure that something was drawn.
    EXPECT_NE(frames[0][500 * kit::kScreenWidth + 900], 0u);
}

TEST_F(Drawing, WideSamplingDrawsTheSamePixelsAsOneAtATime) {
    if (!kit::CpuHasWideSampling()) GTEST_SKIP() << "this CPU has no AVX2";
    // A clear stretch, a solid one, then clear, solid and partly covered
    // pixels mixed, with colours in every channel.
    std::vector<uint32_t> picture(97 * 61);
    for (size_t i = 0; i < picture.size(); ++i) {
        const size_t x = i % 97;
        // Columns 0 to 24 are clear and 25 to 49 solid. Beyond them multiples of 7 are clear,
        // other multiples of 5 solid, and the rest take a mixed alpha: i = 51 gives 51 * 37 =
        // 1887, whose low byte is 95.
        uint32_t alpha = x < 25 ? 0 : x < 50 ? 255 : (i % 7 == 0) ? 0 : (i % 5 == 0) ? 255 : static_cast<uint32_t>(i * 37) & 0xFF;
        picture[i] = (alpha << 24) | (static_cast<uint32_t>(i * 2654435761u) & 0x00FFFFFF);
    }
    int image = Load("wide.png", 97, 61, picture);
    const struct {
        int x, y;
        double scale, angle;
        int trans, flipX, flipY;
        int blendMode, blendLevel, bright;
    } draws[] = {
        {300, 300, 1.0, 0.3, 1, 0, 0, 0, 0, 255},   {700, 300, 2.3, -1.1, 1, 1, 0, 0, 0, 255},
        {1100, 300, 0.7, 2.0, 0, 0, 1, 0, 0, 255},  {1500, 300, 3.9, 0.0, 1, 1, 1, 1, 130, 255},
        {300, 700, 1.6, 0.8, 1, 0, 0, 0, 0, 90},    {700, 700, 0.35, 0.2, 1, 0, 0, 0, 0, 255},
        {1100, 700, 1.2, 3.0, 0, 0, 0, 1, 40, 200}, {5, 1075, 2.5, 0.6, 1, 0, 0, 0, 0, 255},
        {1915, 3, 4.0, -0.4, 1, 1, 0, 0, 0, 255},   {960, 540, 12.0, 0.05, 1, 0, 0, 1, 200, 255},
    };
    std::vector<uint32_t> frames[2];
    for (bool wide : {false, true}) {
        kit::SetWideSampling(wide);
        uint32_t* screen = kit::BackScreenPixels();
        for (int i = 0; i < kit::kScreenWidth * kit::kScreenHeight; ++i)
            screen[i] = static_cast<uint32_t>(i * 40503u) & 0x00FFFFFF;
        for (const auto& d : draws) {
            SetDrawBrightness(d.bright, 255, d.bright);
            SetBlendMode(d.blendMode, d.blendLevel);
            DrawImageTransformed(d.x, d.y, d.scale, d.angle, image, d.trans, d.flipX, d.flipY);
        }
        // Gauges draw their sector's stretches of each row the same way.
        DrawRadialGauge(1500, 800, 73.0, image, 12.0, 2.2, 1, 0);
        // The gauges inherit the last entry's state, mode 1 at level 200 with full brightness.
        DrawRadialGauge(300, 950, 100.0, image, 0.0, 1.3);
        kit::ResetDrawState();
        const uint32_t* drawn = kit::BackScreenPixels();
        frames[wide].assign(drawn, drawn + kit::kScreenWidth * kit::kScreenHeight);
    }
    kit::SetWideSampling(true);
    size_t differ = 0, firstDiffer = frames[0].size();
    for (size_t i = 0; i < frames[0].size(); ++i)
        if (frames[0][i] != frames[1][i]) {
            // Counts each difference but remembers just the first, whose index gives the column
            // and row in the message.
            if (differ++ == 0) firstDiffer = i;
        }
    EXPECT_EQ(differ, 0u) << "first at " << firstDiffer % kit::kScreenWidth << "," << firstDiffer / kit::kScreenWidth;
    // The drawings did land: the middle of the first one is no longer the backdrop.
    EXPECT_NE(frames[1][300 * kit::kScreenWidth + 300], static_cast<uint32_t>(300 * kit::kScreenWidth + 300) * 40503u & 0x00FFFFFFu);
}

}  // namespace
