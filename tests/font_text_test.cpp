// The kit's text operations on font data files: handles, drawing on the
// back screen with the draw state, and the log lines of the failure table.
#include "assets/font_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "assets/byte_order.h"
#include "kit/draw/backscreen.h"
#include "kit/pictures/image_store.h"
#include "kit/kit.h"
#include "tests/font_fixtures.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// The stream is a temporary and closes at the end of its statement, so the file is complete before
// its path is handed to a loader. Writing a name again replaces the old contents.
std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = testscratch::Path(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path.string();
}

// BasicFont plus 'S', a solid 3x2 glyph of full coverage.
tools::FontDescription TestFont() {
    // Full coverage lets a pixel of 'S' show the draw colour itself, so tests of brightness,
    // blending and edges can expect exact colours.
    tools::FontDescription font = fonttest::BasicFont();
    tools::FontGlyphImage solid = fonttest::Glyph('S', 5, 3, 2, 0, 0);
    solid.rows.assign(6, 255);
    font.glyphs.push_back(solid);
    return font;
}

// Asks for the screen afresh at each call instead of keeping the pointer, so drawings made in
// between are seen. The position must lie on the screen, as nothing checks it.
uint32_t Pixel(int x, int y) { return kit::BackScreenPixels()[y * kit::kScreenWidth + x]; }

void FillScreen(uint32_t rgb) { std::fill_n(kit::BackScreenPixels(), kit::kScreenWidth * kit::kScreenHeight, rgb); }

// The colour that white text leaves on black at this coverage: 100 is 0x64 and gives 0x646464.
// Levels above 255 would carry into the next channel.
uint32_t Grey(int level) { return static_cast<uint32_t>(level) * 0x010101u; }

// Starts each test with a black screen, the default draw state and one font loaded without an
// outline. Fonts, draw state and screen are shared by the whole process, so both ends of a test
// clear up.
class FontText : public testing::Test {
protected:
    void SetUp() override {
        ReleaseAllFonts();
        // Each test parses afresh.
        kit::SetParsedFontBudget(0);
        // A budget of 0 drops the parsed fonts kept from earlier tests, and the default lets them
        // be kept again. Without this, the counts of parsed files would depend on the order of the
        // tests.
        kit::SetParsedFontBudget(kit::kDefaultParsedFontBudget);
        kit::ResetDrawState();
        FillScreen(0);
        path_ = WriteFile("test.dft", fonttest::Bytes(TestFont()));
        font_ = LoadFontFile(path_.c_str(), 0);
        ASSERT_NE(font_, -1);
    }
    void TearDown() override {
        ReleaseAllFonts();
        kit::ResetDrawState();
    }
    std::string path_;
    int font_ = -1;
};

TEST_F(FontText, PaintsEachPixelWithItsCoverage) {
    ASSERT_EQ(DrawFontText(100, 50, "AB", 0xFFFFFF, font_), 0);
    // 'A' at (101, 48 + 2): line top = 50 - extraHeight/2.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(101 + x, 50 + y), Grey(fonttest::GlyphCoverage(x, y))) << x << "," << y;
    // 'B' at (100 + 10 - 2, 48 + 1): kerning pulls it in.
    EXPECT_EQ(Pixel(108, 49), Grey(fonttest::GlyphCoverage(0, 0, 40)));
    // The last pixel of the 5x4 image: 108 + 4 and 49 + 3, with coverage 40 + 16 * 3 + 4 = 92.
    EXPECT_EQ(Pixel(112, 52), Grey(fonttest::GlyphCoverage(4, 3, 40)));
    // The pixel left of 'A', whose image starts one after the pen, and the one right of 'B' stay
    // black, so nothing is painted outside the images.
    EXPECT_EQ(Pixel(100, 50), 0u);
    EXPECT_EQ(Pixel(113, 52), 0u);
}

TEST_F(FontText, FollowsBrightnessBlendAndIgnoresTheTopByteAndTheEdgeColour) {
    SetDrawBrightness(128, 128, 128);
    DrawFontText(10, 10, "S", 0xFFFFFF, font_);
    EXPECT_EQ(Pixel(10, 8), 0x808080u);  // line top 8, glyph offset 0
    // Each channel is scaled by its own brightness: white becomes 255, 64 and 0, which is
    // 0xFF4000.
    SetDrawBrightness(255, 64, 0);
    DrawFontText(20, 10, "S", 0xFFFFFF, font_);
    EXPECT_EQ(Pixel(20, 8), 0xFF4000u);

    kit::ResetDrawState();
    // White at strength 180 over black leaves 255 * 180 / 255 = 180 in each channel.
    SetBlendMode(1, 180);
    DrawFontText(30, 10, "S", 0xFFFFFF, font_);
    EXPECT_EQ(Pixel(30, 8), Grey(180));
    SetBlendMode(0, 0);

    // Black text can be seen only on a light screen. In both colours below the top byte is 0xFF,
    // and it must neither reach the pixel nor alter the other three bytes.
    FillScreen(0xFFFFFF);
    DrawFontText(40, 10, "S", 0xFF000000, font_);
    EXPECT_EQ(Pixel(40, 8), 0u);
    DrawFontText(50, 10, "S", 0xFFFF00FF, font_);
    EXPECT_EQ(Pixel(50, 8), 0xFF00FFu);

    // A font loaded without an outline shows no edge colour.
    FillScreen(0);
    DrawFontText(60, 10, "AS", 0x123456, font_, 0x00FF00);
    // Copied because the second drawing reuses the same screen. The first 40 rows hold the whole
    // line, which starts at row 8.
    std::vector<uint32_t> withEdge(kit::BackScreenPixels(), kit::BackScreenPixels() + kit::kScreenWidth * 40);
    FillScreen(0);
    DrawFontText(60, 10, "AS", 0x123456, font_, 0);
    EXPECT_TRUE(std::equal(withEdge.begin(), withEdge.end(), kit::BackScreenPixels()));
}

TEST_F(FontText, AnOutlineIsDrawnInTheEdgeColourUnderTheGlyph) {
    const int outlined = LoadFontFile(path_.c_str(), 1);
    ASSERT_NE(outlined, -1);
    DrawFontText(100, 100, "S", 0xFFFFFF, outlined, 0xFF0000);
    // The solid 3x2 glyph at (100, 98), its edge one pixel around it.
    EXPECT_EQ(Pixel(100, 98), 0xFFFFFFu);
    // The glyph's last pixel, at 100 + 2 and 98 + 1. The edge checks below look one pixel left,
    // right, above and below the glyph.
    EXPECT_EQ(Pixel(102, 99), 0xFFFFFFu);
    EXPECT_EQ(Pixel(99, 98), 0xFF0000u);
    EXPECT_EQ(Pixel(103, 99), 0xFF0000u);
    EXPECT_EQ(Pixel(101, 97), 0xFF0000u);
    EXPECT_EQ(Pixel(101, 100), 0xFF0000u);
    EXPECT_EQ(Pixel(99, 97), 0u);  // the edge is round: no corner at distance sqrt(2)
    // Two pixels right of the glyph's last column, so beyond an edge of one pixel.
    EXPECT_EQ(Pixel(104, 98), 0u);
    // The line box grows by twice the outline: 20 + 2, still even.
    EXPECT_EQ(kit::FontOfHandle(outlined)->lineBox().cellHeight, 22);
}

TEST_F(FontText, FormatsIntoTwoThousandBytesAndMeasuresAsItDraws) {
    // The kerning pair applies across the two format fields, since the text is put together before
    // it is measured: 10 + 12 - 2.
    EXPECT_EQ(MeasureFontTextF(font_, "%s%c", "A", 'B'), 20);
    EXPECT_EQ(MeasureFontTextF(font_, "%6s", "A"), 5 * 7 + 10);
    std::string many(3000, 'A');
    // The text is cut to 2047 bytes, which with the closing zero fill 2048; the other 953 letters
    // add no width.
    EXPECT_EQ(MeasureFontTextF(font_, "%s", many.c_str()), 2047 * 10);
    EXPECT_EQ(DrawFontTextF(100, 50, 0xFFFFFF, font_, "%c", 'A'), 0);
    EXPECT_EQ(Pixel(101, 50), Grey(fonttest::GlyphCoverage(0, 0)));
}

TEST_F(FontText, InvalidHandlesDoNothingAndGiveMinusOne) {
    // Empty text with a good handle succeeds and measures 0, which callers can tell from the -1 of
    // a bad handle.
    EXPECT_EQ(DrawFontText(0, 0, "", 0, font_), 0);
    EXPECT_EQ(MeasureFontTextF(font_, "%s", ""), 0);
    // No handle at all, the value next to a real one, and the real one with a single bit changed:
    // a handle must match entirely, not just lead to a slot in use.
    for (int bad : {-1, font_ + 1, font_ ^ (1 << 14)}) {
        EXPECT_EQ(DrawFontText(0, 0, "A", 0xFFFFFF, bad), -1) << bad;
        EXPECT_EQ(DrawFontTextF(0, 0, 0xFFFFFF, bad, "A"), -1) << bad;
        EXPECT_EQ(MeasureFontTextF(bad, "A"), -1) << bad;
        // The handle is judged even when there is no text to draw, so this is -1 and not 0.
        EXPECT_EQ(MeasureFontTextF(bad, "%s", ""), -1) << bad;
        EXPECT_EQ(ReleaseFont(bad), -1) << bad;
    }
    EXPECT_EQ(ReleaseFont(font_), 0);
    EXPECT_EQ(ReleaseFont(font_), -1);
    EXPECT_EQ(DrawFontText(0, 0, "A", 0xFFFFFF, font_), -1);
    EXPECT_EQ(MeasureFontTextF(font_, "A"), -1);
    // A fresh load does not bring the released handle back to life.
    const int again = LoadFontFile(path_.c_str(), 0);
    // The new load must get a different value, or code still holding the old handle would draw
    // with a font it never loaded.
    EXPECT_NE(again, font_);
    EXPECT_EQ(MeasureFontTextF(font_, "A"), -1);
    EXPECT_EQ(MeasureFontTextF(again, "A"), 10);
}

TEST_F(FontText, ReleaseFontReleasesHandlesOfEveryKind) {
    const uint8_t rgba[4] = {1, 2, 3, 255};
    // Pictures and fonts draw their handles from one space, so the font release call must also
    // take the picture away, and a second release must find nothing.
    const int image = kit::AddImage(kit::MakeImageFromRgba(rgba, 1, 1, 4));
    ASSERT_NE(image, -1);
    EXPECT_EQ(ReleaseFont(image), 0);
    EXPECT_EQ(kit::FindImage(image), nullptr);
    EXPECT_EQ(ReleaseFont(image), -1);
    EXPECT_EQ(ReleaseFont(font_), 0);
    // The default font has a handle to draw with but cannot be released through it.
    EXPECT_EQ(ReleaseFont(kDefaultFont), -1);
}

TEST_F(FontText, TheDefaultFontHandleDrawsWithTheDefaultFont) {
    SetDefaultFontSize(40);
    ASSERT_EQ(DrawDefaultText(100, 100, "AB", 0xFFFFFF, 0), 0);
    std::vector<uint32_t> expected(kit::BackScreenPixels(), kit::BackScreenPixels() + kit::kScreenWidth * 200);
    // A blank screen would match another blank one below, so the expected picture must hold at
    // least one pixel that is not black.
    ASSERT_NE(std::count(expected.begin(), expected.end(), 0u), static_cast<long>(expected.size()));
    FillScreen(0);
    // The edge colour differs from the 0 given above, yet the pixels must be the same: the default
    // font shows no edge here.
    EXPECT_EQ(DrawFontText(100, 100, "AB", 0xFFFFFF, kDefaultFont, 0x00FF00), 0);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), kit::BackScreenPixels()));
    FillScreen(0);
    EXPECT_EQ(DrawFontTextF(100, 100, 0xFFFFFF, kDefaultFont, "%c%c", 'A', 'B'), 0);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), kit::BackScreenPixels()));
    SetDefaultFontSize(-1);
}

TEST_F(FontText, AtMostTwoHundredAndFiftySixFontsCountingTheDefaultOne) {
    std::vector<int> handles = {font_};
    // With the default font counted, 255 loaded ones fill the 256 places. All come from the same
    // file, so the limit is on handles and not on different fonts.
    while (handles.size() < 255) {
        const int h = LoadFontFile(path_.c_str(), 0);
        ASSERT_NE(h, -1) << "font " << handles.size() + 1;
        handles.push_back(h);
    }
    EXPECT_EQ(LoadFontFile(path_.c_str(), 0), -1);
    // Releasing a handle from the middle makes room for one more load, so freed places are used
    // again.
    EXPECT_EQ(ReleaseFont(handles[7]), 0);
    EXPECT_NE(LoadFontFile(path_.c_str(), 0), -1);
    ReleaseAllFonts();
    for (int h : handles) EXPECT_EQ(MeasureFontTextF(h, "A"), -1);
}

TEST_F(FontText, ALoadOfBytesParsedBeforeParsesNothingAndDrawsTheSame) {
    // Draws on a cleared screen and returns a copy of the first 80 rows, so results can be
    // compared after later drawings. The edge colour is always given, which makes a font loaded
    // with an outline look different.
    auto drawn = [](int font) {
        FillScreen(0);
        EXPECT_EQ(DrawFontText(100, 50, "ABS AB", 0xFFFFFF, font, 0x00FF00), 0);
        return std::vector<uint32_t>(kit::BackScreenPixels(),
                                     kit::BackScreenPixels() + kit::kScreenWidth * 80);
    };
    const std::vector<uint32_t> first = drawn(font_);
    ASSERT_NE(std::count(first.begin(), first.end(), 0xFFFFFFu), 0);
    // The counter runs on across tests, so later checks compare with this value and not with zero.
    const size_t parsed = kit::FontFilesParsed();

    const int again = LoadFontFile(path_.c_str(), 0);
    // Another path with the same contents: parsed fonts are found by their bytes, not by file
    // name.
    const int byCopy = LoadFontFile(WriteFile("same-bytes.dft", fonttest::Bytes(TestFont())).c_str(), 0);
    ASSERT_NE(again, -1);
    ASSERT_NE(byCopy, -1);
    EXPECT_EQ(kit::FontFilesParsed(), parsed);
    EXPECT_EQ(drawn(byCopy), first);

    // Releasing one handle leaves the others drawing, even once forgotten.
    ASSERT_EQ(ReleaseFont(font_), 0);
    // Makes the kit forget its parsed fonts while two handles still use one; those handles must go
    // on drawing the same pixels.
    kit::SetParsedFontBudget(0);
    kit::SetParsedFontBudget(kit::kDefaultParsedFontBudget);
    EXPECT_EQ(drawn(again), first);
    ASSERT_EQ(ReleaseFont(again), 0);
    EXPECT_EQ(drawn(byCopy), first);

    // Another outline, other bytes and forgotten bytes are parsed afresh.
    const int outlined = LoadFontFile(path_.c_str(), 1);
    ASSERT_NE(outlined, -1);
    EXPECT_EQ(kit::FontFilesParsed(), parsed + 1);
    EXPECT_NE(drawn(outlined), first);
    ASSERT_NE(LoadFontFile(WriteFile("other-bytes.dft", fonttest::Bytes(fonttest::BasicFont())).c_str(), 0), -1);
    ASSERT_NE(LoadFontFile(path_.c_str(), 0), -1);
    // Three more than at the start: the outlined load, the other bytes, and path_ without an
    // outline, which had been forgotten and cannot use the outlined version.
    EXPECT_EQ(kit::FontFilesParsed(), parsed + 3);
}

TEST_F(FontText, APreloadedFontsLoadParsesNothing) {
    const std::string other = WriteFile("preloaded.dft", fonttest::Bytes(fonttest::BasicFont()));
    const std::string damaged = WriteFile("damaged-preload.dft", {'P', 'N', 'G', 0});
    const size_t parsed = kit::FontFilesParsed();
    // Neither a missing file nor a damaged one may stop the preload from reaching the fonts after
    // it.
    kit::PreloadFonts({"no/such/font.dft", damaged, other, path_});
    // The two are the damaged file and the new font, so an attempt that fails counts as well; the
    // missing file gives nothing to parse.
    EXPECT_EQ(kit::FontFilesParsed(), parsed + 2);  // path_ was parsed by its load already
    const int font = LoadFontFile(other.c_str(), 0);
    ASSERT_NE(font, -1);
    EXPECT_EQ(kit::FontFilesParsed(), parsed + 2);
    EXPECT_EQ(DrawFontText(100, 50, "A", 0xFFFFFF, font), 0);
    EXPECT_EQ(Pixel(101, 50), Grey(fonttest::GlyphCoverage(0, 0)));
    // A failed preload leaves nothing behind that a later load could mistake for a font.
    EXPECT_EQ(LoadFontFile(damaged.c_str(), 0), -1);
}

TEST_F(FontText, LogsWhyALoadFailed) {
    const std::string notAFont = WriteFile("not-a-font.dft", {'P', 'N', 'G', 0, 1, 2, 3, 4});
    std::vector<uint8_t> damaged = fonttest::Bytes(TestFont());
    // Keeps the start of a real font file, so it is recognised as one and then found incomplete,
    // unlike the other cases.
    damaged.resize(40);
    const std::string damagedPath = WriteFile("damaged.dft", damaged);
    const std::string empty = WriteFile("empty.dft", {});
    // The full PNG signature and the length of its first chunk. The letters alone, as in the first
    // file, are not enough to be called a picture.
    const std::string png = WriteFile("picture.dft", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13});
    const struct {
        std::string path;
        std::string logLine;
    } cases[] = {
        {"no/such/font.dft", "Font Data File Open Error : no/such/font.dft"},
        {notAFont, "Font Data File Damaged : " + notAFont + " : not a font data file\n"},
        {empty, "Font Data File Damaged : " + empty + " : not a font data file, but an empty file\n"},
        {png, "Font Data File Damaged : " + png + " : not a font data file, but a PNG picture\n"},
        {damagedPath, "Font Data File Damaged : " + damagedPath + " : "},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadFontFile(c.path.c_str(), 0), -1) << c.path;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
        // Looks for the message again after its first place, so each failure is logged exactly
        // once.
        EXPECT_EQ(log.find("Font Data File", log.find("Font Data File") + 1), std::string::npos) << log;
    }
}

// A font with a bad glyph still loads; the glyphs it passes over are logged
// once, whether the preload or the load parsed it.
TEST_F(FontText, APreloadedFontTellsWhatItPassedOver) {
    for (const bool preload : {false, true}) {
        // Other bytes each time: parsed fonts are found again by their bytes.
        std::vector<uint8_t> bytes = fonttest::Bytes(TestFont(), true, false);
        // Points a glyph's image far past the end of this small file, which makes that one entry
        // unusable. The position can be worked out only because the info block was written
        // unpacked.
        assets::WriteLe32(&bytes[fonttest::StoredGlyphFieldAt(preload ? 1 : 0, fontfile::kGlyphImageOffsetAt)],
                          0x10000000);
        const std::string path = WriteFile(preload ? "bad-glyph-preloaded.dft" : "bad-glyph.dft", bytes);
        testing::internal::CaptureStderr();
        if (preload) kit::PreloadFonts({path});
        const int font = LoadFontFile(path.c_str(), 0);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(font, -1);
        EXPECT_NE(log.find("Font Data File Load : " + path + " : 1 glyph entries left out"), std::string::npos)
            << log;
        // Capturing spans both the preload and the load, so one line in all means the load does
        // not repeat what the preload already told.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        ReleaseFont(font);
    }
}

}  // namespace
