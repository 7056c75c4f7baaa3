// Our font maker against FreeType's own rendering, the game's four font files
// against the texts the game draws with them, and the font subcommands.
#include "tools/font_maker.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "assets/font.h"
#include "assets/font_text.h"
#include "kit/draw/backscreen.h"
#include "kit/files.h"
#include "kit/kit.h"
#include "kit/text/text_codec.h"
#include "tests/font_fixtures.h"
#include "tests/support/scratch_dir.h"
#include "tools/asset_commands.h"

namespace {

namespace fs = std::filesystem;

// Both the font maker and the FreeType reference read this one face, so a difference between them
// cannot come from the outlines. It is an installed system font, not part of the source tree.
const char* const kFace = "/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf";
const char* const kLine = "ぴたぴたボックスで、あそぼう！ Ready? 123";

// Gives the code page 932 bytes that LayOut and MeasureFontTextF are handed here. A character
// outside that page fails the test and shows the text.
std::string Sjis(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(kit::EncodeFromUtf8(utf8, 932, &out)) << utf8;
    return out;
}

// Takes the whole way a font file goes, from face to description to file bytes to loaded font, but
// in memory. A character the face lacks fails here through missing, before it could show up as an
// unexplained difference in pixels.
std::unique_ptr<assets::Font> MakeAndLoad(int size, int bits, const std::u32string& codes) {
    tools::FontMakeOptions options;
    options.pixelSize = size;
    options.bitsPerPixel = bits;
    tools::FontDescription description;
    std::u32string missing;
    std::string why;
    EXPECT_TRUE(tools::MakeFont(kFace, codes, options, &description, &missing, &why)) << why;
    EXPECT_TRUE(missing.empty());
    auto font = assets::Font::FromBytes(tools::WriteFontFile(description, {}), 0, "made.dft", &why);
    EXPECT_TRUE(font) << why;
    return font;
}

struct Rendering {
    std::vector<uint8_t> grey;  // width * height
    int penEnd = 0;             // where the pen stops after the line
};

// FreeType's rendering of the line with the same size and load flags,
// composed white over black as the back screen composes text: glyph images
// at pen + bitmap_left and baseline - bitmap_top, the pen moving by advances.
Rendering FreeTypeLine(int size, int bits, int originX, int baseline, int width, int height) {
    FT_Library library;
    FT_Face face;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, kFace, 0, &face), 0);
    // A width of 0 tells FreeType to use the height for both.
    FT_Set_Pixel_Sizes(face, 0, size);
    Rendering r;
    r.grey.assign(static_cast<size_t>(width) * height, 0);
    int pen = originX;
    for (char32_t c : kit::DecodeToCodePoints(kLine, kit::kCodePageUtf8)) {
        // The flags come from the font maker itself, so hinting and rendering mode are the same on
        // both sides. They must ask for rendering, as the bitmap is read straight after this call.
        EXPECT_EQ(FT_Load_Char(face, c, tools::FontMakerLoadFlags(bits)), 0);
        const FT_Bitmap& b = face->glyph->bitmap;
        // A space paints nothing but still reaches the advance below, so the characters after it
        // keep their places.
        for (unsigned y = 0; c != U' ' && y < b.rows; ++y) {
            // The pitch is signed and may be larger than the row needs. The cast keeps the product
            // signed; multiplied by an unsigned y, a negative pitch would wrap.
            const uint8_t* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
            for (unsigned x = 0; x < b.width; ++x) {
                // One-bit rows hold eight pixels a byte, leftmost in the highest bit: pixel 10 is
                // in byte 1, shifted down by 5. The result is 0 or 255, the same scale as a grey
                // row.
                const int a = bits == 1 ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255 : row[x];
                const int px = pen + face->glyph->bitmap_left + static_cast<int>(x);
                const int py = baseline - face->glyph->bitmap_top + static_cast<int>(y);
                if (px < 0 || py < 0 || px >= width || py >= height) continue;
                uint8_t& d = r.grey[static_cast<size_t>(py) * width + px];
                // Blends towards white by the coverage, so overlapping glyphs add up without
                // passing 255: 100 under a coverage of 128 becomes 100 + 155 * 128 / 255 = 177.
                d = static_cast<uint8_t>(d + (255 - d) * a / 255);
            }
        }
        // Advances are in 64ths of a pixel; adding 32 rounds to the nearest whole one. 1568, or
        // 24.5 pixels, gives 1600 >> 6 = 25.
        pen += static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
    r.penEnd = pen;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return r;
}

// Receives each glyph mask from LayOut and paints it in white, which over black leaves the
// coverage itself in every colour channel. Mask rows follow each other without padding, so the
// width also serves as the stride.
class WhiteOnScreen final : public assets::GlyphSink {
public:
    void Paint(int x, int y, const assets::CoverageMask& m, bool) override {
        kit::PaintCoverage(x, y, m.width, m.height, m.pixels.data(), m.width, 0xFFFFFF);
    }
};

TEST(FontMaker, DrawsAJapaneseLineAsFreeTypeRendersIt) {
    ASSERT_TRUE(fs::exists(kFace)) << "scripts/install-deps.sh installs fonts-motoya-l-maruberi";
    const std::u32string codes = kit::DecodeToCodePoints(kLine, kit::kCodePageUtf8);
    const std::string sjis = Sjis(kLine);
    const int x = 40, y = 100, width = 1400, height = 260;
    // The largest difference the format's coverage quantisation allows, plus
    // one for rounding in the blend.
    for (const auto& [bits, tolerance] : {std::pair{8, 1}, std::pair{4, 9}, std::pair{1, 0}}) {
        for (int size : {24, 56}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << size << " pixels");
            auto font = MakeAndLoad(size, bits, codes);
            ASSERT_TRUE(font);
            // The screen is cleared for each depth and size, or ink from the last round would
            // count as a difference. The draw state is reset as well, since brightness or blending
            // would change the white.
            std::fill_n(kit::BackScreenPixels(), kit::kScreenWidth * kit::kScreenHeight, 0);
            kit::ResetDrawState();
            WhiteOnScreen screen;
            const int measured = font->LayOut(sjis, x, y, &screen);
            // The line's top lies half the extra height above y, and the baseline lies the ascent
            // below that top. With an extra height of 4 and an ascent of 14, y = 50 would give 48
            // and then 62.
            const int baseline = y - font->lineBox().extraHeight / 2 + font->file().metrics().ascent;
            const Rendering reference = FreeTypeLine(size, bits, x, baseline, width, height);
            // LayOut returns a width, not a position, so x is added. Even a single advance rounded
            // differently would show here.
            EXPECT_EQ(x + measured, reference.penEnd);
            int worst = 0, inked = 0;
            for (int py = 0; py < height; ++py) {
                for (int px = 0; px < width; ++px) {
                    // White on black has equal channels, so the lowest byte stands for all three.
                    const int ours = kit::BackScreenPixels()[py * kit::kScreenWidth + px] & 0xFF;
                    const int theirs = reference.grey[static_cast<size_t>(py) * width + px];
                    worst = std::max(worst, std::abs(ours - theirs));
                    inked += theirs > 0;
                }
            }
            // With 16 even levels over 0 to 255 the steps are 17 apart, so a value is at most 8
            // from the nearest, and 9 with the rounding. One-bit pixels are fully on or off and
            // must match exactly.
            EXPECT_LE(worst, tolerance);
            // Two blank pictures would also agree, so the reference must hold a fair amount of
            // ink: more than 480 pixels at size 24, and 1120 at 56.
            EXPECT_GT(inked, 20 * size);
        }
    }
}

// Reads the bytes unchanged, with no newline translation, which the PNG check below depends on. A
// file that cannot be opened gives an empty string.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every text the game draws with a font file (listed beside the font maker's
// script) has all its characters in that file and fits on the screen.
TEST(GameFonts, HoldEveryCharacterOfTheTextsDrawnWithThem) {
    const fs::path source = PITAPITA_SOURCE_DIR;
    // The name leads to both the font file and the list of its texts; the size must equal the one
    // stored in the font.
    const struct {
        const char* name;
        int size;
    } files[] = {
        {"funwari-round", 56}, {"funwari-round_s120", 120}, {"funwari-round_s240", 240}, {"funwari-round_title", 72}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = (source / "data/Resource/Fonts" / (std::string(f.name) + ".dft")).string();
        const int handle = LoadFontFile(path.c_str(), 0);
        ASSERT_NE(handle, -1);
        // Refers into the loaded font, so it may be used only until ReleaseFont at the end of the
        // round.
        const assets::Font& font = *kit::FontOfHandle(handle);
        EXPECT_EQ(font.file().metrics().size, f.size);
        // A font with bad glyph entries still loads, so a valid handle alone does not show that
        // all of them were usable.
        EXPECT_EQ(font.file().badGlyphCount(), 0u);
        // These characters are needed in all four fonts. The file is checked as one string, hence
        // the exception for newlines.
        const std::string common = ReadText(source / "data/src/fonts/common.txt");
        for (char32_t c : kit::DecodeToCodePoints(common, kit::kCodePageUtf8))
            EXPECT_TRUE(c == '\n' || font.file().Find(c)) << "U+" << std::hex << static_cast<uint32_t>(c);
        std::istringstream texts(ReadText(source / "data/src/fonts" / (std::string(f.name) + ".txt")));
        // Each line is one text as drawn. Only the newline is taken off, so a carriage return
        // would be looked up as a character.
        for (std::string text; std::getline(texts, text);) {
            for (char32_t c : kit::DecodeToCodePoints(text, kit::kCodePageUtf8))
                EXPECT_TRUE(font.file().Find(c)) << "U+" << std::hex << static_cast<uint32_t>(c) << " in " << text;
            // The text is an argument and not the format, so a percent sign in it is measured as
            // written. A blank line in the list measures 0 and fails the check below.
            const int width = MeasureFontTextF(handle, "%s", Sjis(text).c_str());
            EXPECT_GT(width, 0) << text;
            EXPECT_LE(width, kit::kScreenWidth) << text;
        }
        ReleaseFont(handle);
    }
}

// Gives each test a good font file, the path for a picture and a damaged font. The damaged one
// keeps just the first 30 bytes, enough to be taken for a font before its glyph images turn out to
// be cut off.
class FontCommands : public testing::Test {
protected:
    void SetUp() override {
        const fs::path& dir = testscratch::Dir();
        font_ = (dir / "basic.dft").string();
        png_ = (dir / "basic.png").string();
        const std::vector<uint8_t> bytes = fonttest::Bytes(fonttest::BasicFont());
        std::ofstream(font_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        damaged_ = (dir / "damaged.dft").string();
        std::ofstream(damaged_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 30);
    }
    // Runs a subcommand; returns its exit status and what it printed.
    int Run(tools::CommandFunction command, const std::vector<std::string>& args, std::string* out) {
        std::ostringstream printed;
        // Both streams are the same one, so error messages and normal output end up together in
        // out.
        tools::CommandIo io{printed, printed};
        const int status = command(args, io);
        *out = printed.str();
        return status;
    }
    std::string font_, png_, damaged_;
};

TEST_F(FontCommands, InfoReportsTheFontAsTheGameLoadsIt) {
    std::string out;
    ASSERT_EQ(Run(tools::RunFontInfoCommand, {font_, "--json"}, &out), 0) << out;
    for (const char* fact : {"\"faceName\": \"Test Face\"", "\"cellHeight\": 20", "\"extraHeight\": 4",
                             "\"lineHeight\": 16", "\"maxGlyphWidth\": 8", "\"glyphCount\": 5", "\"wideGlyphCount\": 1",
                             "\"kerningPairCount\": 1", "\"imageFormat\": 2", "\"codePage\": 932"})
        EXPECT_NE(out.find(fact), std::string::npos) << fact << " in " << out;
    // Nothing may come before the JSON, not even a message, since the output must be readable by a
    // JSON parser from its first byte.
    EXPECT_EQ(out.front(), '{');
    ASSERT_EQ(Run(tools::RunFontInfoCommand, {font_}, &out), 0);
    EXPECT_NE(out.find("(as fixed at loading; 19 in the file)"), std::string::npos) << out;
    EXPECT_EQ(Run(tools::RunFontInfoCommand, {damaged_}, &out), tools::kExitFailure);
    EXPECT_NE(out.find("damaged.dft: glyph image area at"), std::string::npos) << out;
}

TEST_F(FontCommands, MeasureGivesTheGamesWidthsForUtf8OrCodePageBytes) {
    std::string out;
    // "AB" is 10 + 12 - 2; the kerning pair is ordered, so "BA" stays at 22.
    ASSERT_EQ(Run(tools::RunFontMeasureCommand, {font_, "AB", "BA", "\u3000"}, &out), 0) << out;
    EXPECT_EQ(out, "20\n22\n20\n");
    // The same widths from raw bytes in hex, where spaces between bytes are allowed: 81 40 is
    // U+3000 in code page 932. An odd number of digits, as in the next case, is refused.
    ASSERT_EQ(Run(tools::RunFontMeasureCommand, {font_, "--bytes", "4142", "81 40"}, &out), 0) << out;
    EXPECT_EQ(out, "20\n20\n");
    EXPECT_EQ(Run(tools::RunFontMeasureCommand, {font_, "--bytes", "414"}, &out), tools::kExitFailure);
    EXPECT_EQ(Run(tools::RunFontMeasureCommand, {font_, "\U0001F600"}, &out), tools::kExitFailure);  // not in 932
}

TEST_F(FontCommands, MissingNamesTheTextsTheFontCannotDrawWhole) {
    std::string out;
    EXPECT_EQ(Run(tools::RunFontMissingCommand, {font_, "AB", "\u3000A"}, &out), 0) << out;
    EXPECT_EQ(out, "");
    // Only the two failing texts are reported, each with its own reason: Z can be encoded but has
    // no glyph, while the other character cannot be encoded at all.
    EXPECT_EQ(Run(tools::RunFontMissingCommand, {font_, "AB", "AZ", "\U0001F600"}, &out), tools::kExitFailure);
    EXPECT_EQ(out, "\"AZ\": no glyph for U+005A\n\"\U0001F600\": not in the font's code page 932\n");
    EXPECT_EQ(Run(tools::RunFontMissingCommand, {damaged_, "A"}, &out), tools::kExitFailure);
}

TEST_F(FontCommands, RenderWritesTheTextOntoATransparentPicture) {
    std::string out;
    // Removes a picture left by an earlier run, so the one read below must come from this command.
    fs::remove(png_);
    ASSERT_EQ(Run(tools::RunFontRenderCommand, {font_, "AB", png_, "--colour", "FF8000"}, &out), 0) << out;
    const std::string png = ReadText(png_);
    // 33 bytes are the 8-byte signature and the whole 25-byte header chunk, which covers every
    // position read below.
    ASSERT_GT(png.size(), 33u);
    // Each char goes through uint8_t first; where char is signed, a byte of 0x80 or more would
    // otherwise spill ones into the higher bytes.
    auto be32 = [&png](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(png[at]) << 24 | static_cast<uint8_t>(png[at + 1]) << 16 |
                                     static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]));
    };
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The width of "AB" (20) holds every glyph; the line height (16) grows
    // by the row of 'B' that rises above the pen origin.
    EXPECT_EQ(be32(16), 20u);
    // The line's top is 2 above the origin and 'B' starts 1 below that top, so it reaches row -1:
    // 16 + 1 = 17.
    EXPECT_EQ(be32(20), 17u);
    EXPECT_EQ(png[25], 6);  // colour type RGBA
    EXPECT_EQ(Run(tools::RunFontRenderCommand, {font_, "AB", png_, "--colour", "orange"}, &out), tools::kExitUsage);
}

}  // namespace
