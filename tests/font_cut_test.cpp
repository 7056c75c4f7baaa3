/*
 * Cuts a small hand-made font down to a set of kept characters and checks what is left against the
 * uncut font. Parse turns file bytes into a font; Cut runs that font through the cutter and writes
 * the result as bytes again, which a test parses once more when it must look inside. Both sides of
 * a comparison thus come from the same writer or the same reader.
 */
#include "tools/font_cut.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/font_fixtures.h"

namespace {

using fonttest::BasicFont;
using fonttest::Bytes;

std::unique_ptr<assets::FontFile> Parse(std::vector<uint8_t> bytes) {
    assets::FontLoadStatus status;
    std::string why;
    auto file = assets::FontFile::Parse(std::move(bytes), &status, &why);
    EXPECT_TRUE(file) << why;
    return file;
}

std::vector<uint8_t> Cut(const std::vector<uint8_t>& bytes, const std::u32string& keep) {
    auto file = Parse(bytes);
    tools::FontDescription cut;
    std::string why;
    EXPECT_TRUE(tools::CutFont(*file, keep, &cut, &why)) << why;
    return tools::WriteFontFile(cut, tools::FontWriteOptions{});
}

// Kept as a whole, the file comes back byte for byte: nothing of it is lost or remade.
TEST(FontCut, KeepingEveryCharacterGivesTheSameFile) {
    tools::FontDescription font = BasicFont();
    font.kerning.push_back({'B', 0x3000, 3});
    for (bool packed : {false, true}) {
        const std::vector<uint8_t> bytes = Bytes(font, packed);
        const std::vector<uint8_t> original = tools::WriteFontFile(font, tools::FontWriteOptions{});
        // Cut writes with the default options whatever the input's packing, so the expected bytes
        // are written that way too, and the unpacked input must arrive at the same file.
        EXPECT_EQ(Cut(bytes, U"AB \u3000\U00020B9F"), original) << (packed ? "packed" : "unpacked");
    }
}

TEST(FontCut, KeepsOnlyTheChosenGlyphsWithTheirImagesTheMetricsAndTheirKerning) {
    tools::FontDescription font = BasicFont();
    font.kerning.push_back({'B', 0x3000, 3});
    auto whole = Parse(Bytes(font));
    auto cut = Parse(Cut(Bytes(font), U"BA\U00020B9Fz"));  // z: not in the font

    // Of the four characters asked for, z has no glyph and is passed over without failing the cut.
    EXPECT_EQ(cut->glyphCount(), 3u);
    EXPECT_EQ(cut->faceName(), whole->faceName());
    EXPECT_EQ(cut->imageFormat(), whole->imageFormat());
    const assets::FontMetrics& a = whole->metrics();
    const assets::FontMetrics& b = cut->metrics();
    // The number of kerning pairs is left out of this list because it falls from two to one.
    EXPECT_EQ(std::vector<int>({a.size, a.cellHeight, a.extraHeight, a.ascent, a.maxGlyphWidth, a.codePage, a.thickness,
                                a.italic, a.charSet}),
              std::vector<int>({b.size, b.cellHeight, b.extraHeight, b.ascent, b.maxGlyphWidth, b.codePage, b.thickness,
                                b.italic, b.charSet}));
    for (uint32_t code : {uint32_t{'A'}, uint32_t{'B'}, uint32_t{0x20B9F}}) {
        const assets::GlyphRecord* g = whole->Find(code);
        const assets::GlyphRecord* h = cut->Find(code);
        ASSERT_TRUE(h) << code;
        EXPECT_EQ(std::vector<int>({g->offsetX, g->offsetY, g->advance, g->width, g->height}),
                  std::vector<int>({h->offsetX, h->offsetY, h->advance, h->width, h->height}))
            << code;
        // Images are compared decoded, since they may lie at another place in the cut file.
        assets::CoverageMask want, got;
        ASSERT_TRUE(whole->DecodeCoverage(*g, &want));
        ASSERT_TRUE(cut->DecodeCoverage(*h, &got));
        EXPECT_EQ(got.pixels, want.pixels) << code;
    }
    EXPECT_FALSE(cut->Find(' '));
    EXPECT_FALSE(cut->Find(0x3000));
    EXPECT_EQ(cut->KerningAdjust('A', 'B'), -2);
    EXPECT_EQ(cut->metrics().kerningPairCount, 1u);  // (B, U+3000) went with U+3000
}

}  // namespace
