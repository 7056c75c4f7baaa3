// The kit's default font on the back screen. Needs a Japanese face and
// DejaVu Sans installed (scripts/install-deps.sh brings both).
#include "kit/text/default_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/draw/backscreen.h"
#include "kit/kit.h"

namespace {

using kit::kScreenHeight;
using kit::kScreenWidth;

// ぴた漢字 in Shift-JIS: two kana, two kanji.
const char kSjisKanaKanji[] = "\x82\xD2\x82\xBD\x8A\xBF\x8E\x9A";

// Draws text with the default font on the shared back screen and reads the pixels back. A test
// either compares two copies of the whole screen for equality or measures the box of pixels that
// differ from the background. Fill clears the screen between drawings, so a copy or box has to be
// taken before the next Fill. The fixture resets screen and draw state but not the font size, so
// tests whose result depends on the size set it themselves.
std::vector<uint32_t> Screen() {
    const uint32_t* p = kit::BackScreenPixels();
    return std::vector<uint32_t>(p, p + kScreenWidth * kScreenHeight);
}

void Fill(uint32_t rgb) { std::fill_n(kit::BackScreenPixels(), kScreenWidth * kScreenHeight, rgb); }

// The sides start inverted, left and top past the screen and right and bottom at -1, so the first
// painted pixel sets all four. With both ends inclusive, left 300 and right 339 make a width of
// 40. Width and Height mean something only when the box is not empty.
struct Box {
    int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1;  // right, bottom inclusive
    bool Empty() const { return right < 0; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

// Compares whole pixel values, so background must be the value last given to Fill. Text drawn in
// exactly that colour counts as not painted.
Box PaintedBox(uint32_t background) {
    Box b;
    const uint32_t* p = kit::BackScreenPixels();
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (p[y * kScreenWidth + x] != background) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// Brightness and blend mode are shared by everything that draws, so they are reset on both sides
// of a test. The screen starts black, which is the 0 most tests pass to PaintedBox.
class DefaultFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::ResetDrawState();
        Fill(0);
    }
    void TearDown() override { kit::ResetDrawState(); }
};

TEST_F(DefaultFontTest, ColourFollowsBrightnessAndBlendAndIgnoresTheTopByte) {
    struct Case {
        const char* name;
        unsigned int colour;
        int r, g, b;  // draw brightness
        int blendMode, blendParam;
        uint32_t background;
        uint32_t fullCoverage;  // what a fully covered pixel becomes
    };
    // Full coverage follows from colour, brightness and opacity: white at brightness 128 gives
    // 0x80 in each channel, and white at alpha 180 over black gives 180, or 0xB4. Black text gets
    // a white background, as it would not show on black.
    const Case cases[] = {
        {"plain", 0xFFFFFF, 255, 255, 255, 0, 0, 0x000000, 0xFFFFFF},
        {"top byte ignored", 0xFF00FF00, 255, 255, 255, 0, 0, 0x000000, 0x00FF00},
        {"0xFF000000 is black", 0xFF000000, 255, 255, 255, 0, 0, 0xFFFFFF, 0x000000},
        {"half brightness", 0xFFFFFF, 128, 128, 128, 0, 0, 0x000000, 0x808080},
        {"brightness per channel", 0xFFFFFF, 255, 128, 0, 0, 0, 0x0000FF, 0xFF8000},
        {"alpha 180", 0xFFFFFF, 255, 255, 255, 1, 180, 0x000000, 0xB4B4B4},
    };
    SetDefaultFontSize(60);
    for (const Case& c : cases) {
        Fill(c.background);
        SetDrawBrightness(c.r, c.g, c.b);
        SetBlendMode(c.blendMode, c.blendParam);
        EXPECT_EQ(DrawDefaultText(100, 100, kSjisKanaKanji, c.colour, 0), 0);
        kit::ResetDrawState();

        int exact = 0, changed = 0;
        const uint32_t* p = kit::BackScreenPixels();
        for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
            if (p[i] == c.background) continue;
            ++changed;
            // Adds one for each pixel that has exactly the full colour.
            exact += p[i] == c.fullCoverage;
            // Every painted pixel lies between the background and the full colour.
            for (int shift : {0, 8, 16}) {
                // Despite their names, lo is the background and hi the full colour, and lo may be
                // the larger: in the per-channel case blue goes from 0xFF down to 0. Hence the min
                // and max below.
                int v = (p[i] >> shift) & 0xFF, lo = (c.background >> shift) & 0xFF, hi = (c.fullCoverage >> shift) & 0xFF;
                ASSERT_GE(v, std::min(lo, hi)) << c.name;
                ASSERT_LE(v, std::max(lo, hi)) << c.name;
            }
        }
        EXPECT_GT(exact, 100) << c.name << ": fully covered pixels";
        // More changed than exact pixels means that some are only partly covered.
        EXPECT_GT(changed, exact) << c.name << ": anti-aliased edges";
    }
}

TEST_F(DefaultFontTest, EdgeColourChangesNothing) {
    SetDefaultFontSize(40);
    DrawDefaultText(100, 100, kSjisKanaKanji, 0xFFFFFF, 0);
    std::vector<uint32_t> withoutEdge = Screen();
    Fill(0);
    // The same text with a red edge colour; one pixel of red would make the screens differ.
    DrawDefaultText(100, 100, kSjisKanaKanji, 0xFFFFFF, 0xFF0000);
    EXPECT_TRUE(Screen() == withoutEdge);
}

TEST_F(DefaultFontTest, ShiftJisKanaAndKanjiDrawAsTheirCharacters) {
    SetDefaultFontSize(40);
    DrawDefaultText(100, 100, kSjisKanaKanji, 0xFFFFFF, 0);
    std::vector<uint32_t> fromBytes = Screen();
    // Taken before the screen is cleared. Four characters advance 160 pixels, and the box may be
    // up to 19 narrower because the outer glyphs do not fill their cells.
    Box box = PaintedBox(0);
    Fill(0);
    kit::DrawDefaultCodePoints(100, 100, U"ぴた漢字", 0xFFFFFF);
    EXPECT_TRUE(Screen() == fromBytes);
    // Four full-width characters of a 40-pixel face.
    EXPECT_GT(box.Width(), 4 * 40 - 20);
    EXPECT_LE(box.Width(), 4 * 40);
}

TEST_F(DefaultFontTest, PositionIsTheTopLeftOfTheLineBox) {
    SetDefaultFontSize(40);
    const int lineHeight = kit::DefaultFontLineHeight();
    ASSERT_GE(lineHeight, 40);
    DrawDefaultText(300, 200, "\x8A\xBF", 0xFFFFFF, 0);  // 漢, which fills most of its box
    Box one = PaintedBox(0);
    // The glyph may stand a little inside its box, up to 6 pixels from the left and 10 from the
    // top, but not outside it.
    EXPECT_GE(one.left, 300);
    EXPECT_LE(one.left, 306);
    EXPECT_GE(one.top, 200);
    EXPECT_LE(one.top, 210);
    EXPECT_LT(one.bottom, 200 + lineHeight);

    Fill(0);
    DrawDefaultText(300, 200, "A\n\x8A\xBF", 0xFFFFFF, 0);  // a line feed starts a line at x, one line lower
    uint32_t* p = kit::BackScreenPixels();
    // Clears the rows above the second line, so that the A does not count in the box. With a line
    // height of 50 these would be rows 0 to 249.
    std::fill_n(p, (200 + lineHeight) * kScreenWidth, 0u);  // drop the first line
    Box second = PaintedBox(0);
    EXPECT_EQ(second.left, one.left);
    EXPECT_EQ(second.top, one.top + lineHeight);
}

// A text drawn after a measured one starts where the first ends, as a layout
// that places a note past a line expects; the widest line counts.
TEST_F(DefaultFontTest, MeasuredWidthIsWhereTheNextTextStarts) {
    SetDefaultFontSize(50);
    // Latin text, full-width characters and a single glyph, so that the width is tried with
    // different advances.
    const char* texts[] = {"(unavailable)", kSjisKanaKanji, "W"};
    for (const char* text : texts) {
        const int width = MeasureDefaultText(text);
        Fill(0);
        DrawDefaultText(300, 200, text, 0xFFFFFF, 0);
        const Box alone = PaintedBox(0);
        // An empty box has right at -1, which would pass the next check without showing anything.
        ASSERT_FALSE(alone.Empty()) << text;
        EXPECT_GE(300 + width, alone.right - 2) << text;  // a glyph's edge may reach a pixel or two past its advance
        // Drawn as one text, a following "I" lands where it lands drawn apart at the measured end.
        const std::string joined = std::string(text) + "I";
        Fill(0);
        DrawDefaultText(300, 200, joined.c_str(), 0xFFFFFF, 0);
        const std::vector<uint32_t> together = Screen();
        Fill(0);
        DrawDefaultText(300, 200, text, 0xFFFFFF, 0);
        DrawDefaultText(300 + width, 200, "I", 0xFFFFFF, 0);
        const std::vector<uint32_t> apart = Screen();
        // Counts pixels instead of asking for equal screens, because the "I" may land a fraction
        // of a pixel apart in the two drawings.
        long differing = 0;
        for (size_t i = 0; i < apart.size(); ++i) differing += apart[i] != together[i];
        EXPECT_LT(differing, 60) << text;  // the pen's sub-pixel rest is rounded away
    }
    EXPECT_EQ(MeasureDefaultText("WW\nW"), MeasureDefaultText("WW"));
    EXPECT_EQ(MeasureDefaultText(""), 0);
    EXPECT_EQ(MeasureDefaultText(nullptr), 0);
}

TEST_F(DefaultFontTest, SizeChangesTheGlyphsAndMinusOneMeansSixteen) {
    // Returns the painted height of one kanji and leaves the font at the given size.
    auto heightAt = [](int size) {
        Fill(0);
        SetDefaultFontSize(size);
        DrawDefaultText(100, 100, "\x8A\xBF", 0xFFFFFF, 0);
        return PaintedBox(0).Height();
    };
    int small = heightAt(20), large = heightAt(80);
    // Four times the size should give about four times the height. Rounding to whole pixels needs
    // some slack: a small height of 19 allows 76 give or take 9.
    EXPECT_NEAR(large, 4 * small, small / 2);
    EXPECT_EQ(heightAt(-1), heightAt(16));
    // Either call in the line above may run last, and both leave the size at 16.
    EXPECT_EQ(kit::DefaultFontSize(), 16);
}

TEST_F(DefaultFontTest, FormattedTextIsFormattedFirst) {
    SetDefaultFontSize(30);
    // "%.2d" turns 7 into "07", and "%s" passes the two Shift-JIS bytes through, so the result
    // must match the plain text below.
    DrawDefaultTextF(100, 100, 0xFFFFFF, "%.2d:%s", 7, "\x8E\x9A");
    std::vector<uint32_t> formatted = Screen();
    Fill(0);
    DrawDefaultText(100, 100, "07:\x8E\x9A", 0xFFFFFF, 0);
    EXPECT_TRUE(Screen() == formatted);
}

TEST_F(DefaultFontTest, TheSameTextsEveryFrameRasteriseNothingAfterTheFirst) {
    const char* lines[] = {kSjisKanaKanji, "\x83\x58\x83\x65\x81\x5B\x83\x57\x81\x46", "SCORE 12345", "press A"};
    auto frame = [&] {
        // No other test here uses size 37 or, further down, 38, so their glyphs are not left over
        // from one of them.
        SetDefaultFontSize(37);
        for (int i = 0; i < 4; ++i) DrawDefaultText(50, 50 + 60 * i, lines[i], 0xFFFFFF, 0);
        DrawDefaultTextF(50, 400, 0xFFFF00, "%d", 42);
    };
    const long before = kit::DefaultFontRasterCount();
    frame();
    const long afterFirst = kit::DefaultFontRasterCount();
    // The lines hold 24 different visible characters, and "42" adds none, since both digits are in
    // "SCORE 12345". The check asks for at least 16.
    EXPECT_GT(afterFirst, before + 15);
    frame();
    frame();
    EXPECT_EQ(kit::DefaultFontRasterCount(), afterFirst);

    // Another size rasterises its own glyphs; coming back costs nothing.
    SetDefaultFontSize(38);
    DrawDefaultText(50, 50, kSjisKanaKanji, 0xFFFFFF, 0);
    const long afterOther = kit::DefaultFontRasterCount();
    // Exactly one new glyph for each of the four characters.
    EXPECT_EQ(afterOther, afterFirst + 4);
    // Back at size 37: the glyphs of both sizes must be held at once for this to add nothing.
    frame();
    EXPECT_EQ(kit::DefaultFontRasterCount(), afterOther);
}

TEST_F(DefaultFontTest, CharactersTheFaceLacksComeFromAFallbackFace) {
    const std::string primary = kit::DefaultFontFamilyFor(U'あ');
    ASSERT_FALSE(primary.empty()) << "no Japanese face installed";
    const std::string chess = kit::DefaultFontFamilyFor(U'♔');
    ASSERT_FALSE(chess.empty()) << "no face has U+2654 (DejaVu Sans does)";
    EXPECT_NE(chess, primary);
    SetDefaultFontSize(40);
    kit::DrawDefaultCodePoints(100, 100, U"♔", 0xFFFFFF);
    EXPECT_FALSE(PaintedBox(0).Empty());

    // A character no face has is neither drawn nor given room.
    ASSERT_TRUE(kit::DefaultFontFamilyFor(U'\U0010FFFD').empty());
    Fill(0);
    kit::DrawDefaultCodePoints(100, 100, U"A\U0010FFFDB", 0xFFFFFF);
    std::vector<uint32_t> withMissing = Screen();
    Fill(0);
    kit::DrawDefaultCodePoints(100, 100, U"AB", 0xFFFFFF);
    // Equal screens show that B follows A directly, with no gap and no replacement box between
    // them.
    EXPECT_TRUE(Screen() == withMissing);
}

TEST_F(DefaultFontTest, EmptyAndNullTextDrawNothing) {
    EXPECT_EQ(DrawDefaultText(100, 100, "", 0xFFFFFF, 0), 0);
    EXPECT_EQ(DrawDefaultText(100, 100, nullptr, 0xFFFFFF, 0), 0);
    // The format itself is not empty; the text it produces is.
    EXPECT_EQ(DrawDefaultTextF(100, 100, 0xFFFFFF, "%s", ""), 0);
    EXPECT_TRUE(PaintedBox(0).Empty());
}

}  // namespace
