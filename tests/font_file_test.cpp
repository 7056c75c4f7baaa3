/*
 * Builds font files in memory from a description, loads them as assets::Font and checks the widths
 * and glyph images that come out. Load turns bytes into a font or null, Measure lays text out
 * without painting, and RecordingSink keeps what a layout paints so that positions and pixels can
 * be compared. Other tests patch bytes of a built file to see whether it is refused, or loads
 * without its bad glyphs. The last tests count the glyph cache's decodes through a font, then fill
 * a small cache directly.
 */
#include "assets/font_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "assets/font.h"
#include "assets/glyph_cache.h"
#include "tests/font_fixtures.h"

namespace {

using fonttest::BasicFont;
using fonttest::Bytes;
using fonttest::Glyph;

// One painted glyph. The defaulted comparison covers position, size and each pixel, so two whole
// layouts can be compared as vectors.
struct Placed {
    int x, y, width, height;
    std::vector<uint8_t> pixels;
    bool operator==(const Placed&) const = default;
};

class RecordingSink final : public assets::GlyphSink {
public:
    void Paint(int x, int y, const assets::CoverageMask& mask, bool outline) override {
        // Checked for outlines too, although they are not recorded. The damaged file corpus relies
        // on this to notice a mask whose size and pixels disagree.
        EXPECT_EQ(mask.pixels.size(), static_cast<size_t>(mask.width) * mask.height);
        // The pixels are copied, so a record does not depend on how long the font keeps the mask.
        if (!outline) placed.push_back({x, y, mask.width, mask.height, mask.pixels});
    }
    std::vector<Placed> placed;
};

// Returns null when the file is refused. A caller that leaves out why still gives FromBytes a
// place to write the reason.
std::unique_ptr<assets::Font> Load(std::vector<uint8_t> bytes, std::string* why = nullptr) {
    std::string reason;
    auto font = assets::Font::FromBytes(std::move(bytes), 0, "test.dft", why ? why : &reason);
    return font;
}

// A null sink means measuring only: nothing is painted, and the result is the width of the widest
// line.
int Measure(assets::Font& font, const std::string& text) { return font.LayOut(text, 0, 0, nullptr); }

TEST(FontFile, MeasuresByAdvancesKerningAndTheWidestLine) {
    auto font = Load(Bytes(BasicFont()));
    ASSERT_TRUE(font);
    // In "A B" the space parts the pair, so no kerning applies and the width is the plain sum, 29.
    // The last text is split in two because a hex escape takes in all hex digits that follow:
    // written as one, \x40A would be a single number.
    const struct {
        const char* text;
        int width;
    } cases[] = {
        {"", 0},
        {"A", 10},
        {"AB", 10 + 12 - 2},  // the pair (A, B) pulls B in
        {"BA", 12 + 10},      // (B, A) is no pair
        {"A B", 10 + 7 + 12},
        {"A\nAB", 20},
        {"AB\nA", 20},
        {"ZZ", 0},         // characters the file lacks take no room
        {"\x81\x40", 20},  // U+3000 advances although never painted
        {"A\x81\x40"
         "A",
         10 + 20 + 10},
    };
    for (const auto& c : cases) EXPECT_EQ(Measure(*font, c.text), c.width) << c.text;
}

TEST(FontFile, PlacesGlyphsFromThePenTheLineTopAndTheirOffsets) {
    auto font = Load(Bytes(BasicFont()));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->lineBox().cellHeight, 20);  // 19 raised to even
    EXPECT_EQ(font->lineBox().lineHeight, 16);  // minus extraHeight 4
    RecordingSink sink;
    // Line top = 50 - 4/2 = 48. Spaces are never painted.
    EXPECT_EQ(font->LayOut("AB \x81\x40\nA", 100, 50, &sink), 20 + 7 + 20);
    ASSERT_EQ(sink.placed.size(), 3u);
    // The pen starts at 100 and the image of A lies 1 to its right and 2 below the line top: 101
    // and 48 + 2 = 50.
    EXPECT_EQ(sink.placed[0].x, 101);
    EXPECT_EQ(sink.placed[0].y, 50);
    // After A the pen is at 110, and the pair pulls B back to 108. B lies 1 below the line top.
    EXPECT_EQ(sink.placed[1].x, 100 + 10 - 2);
    EXPECT_EQ(sink.placed[1].y, 49);
    EXPECT_EQ(sink.placed[2].x, 101);  // next line at x, one line height lower
    EXPECT_EQ(sink.placed[2].y, 48 + 16 + 2);
    // Row 2, column 3 of a mask 4 wide is byte 11, the last of A's 4x3 image, so a wrong row
    // length would show here.
    EXPECT_EQ(sink.placed[0].pixels[4 * 2 + 3], fonttest::GlyphCoverage(3, 2));
}

TEST(FontFile, WideCodesVariationSelectorsAndTheFontsCodePage) {
    tools::FontDescription desc = BasicFont();
    // 65001 is the code page of UTF-8, which lets the text hold characters beyond 16 bits.
    desc.metrics.codePage = 65001;
    auto font = Load(Bytes(desc));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->codePage(), 65001);
    // 10 for A and 30 for the wide character.
    EXPECT_EQ(Measure(*font, "A\U00020B9F"), 40);
    // A selector makes its character one the file has no glyph for, and it
    // is no character of its own.
    EXPECT_EQ(Measure(*font,
                      "B\U000E0100"
                      "A"),
              10);
    // The width is the full 12 of B, not 10: A with a selector is no longer A, so the pair (A, B)
    // does not apply either.
    EXPECT_EQ(Measure(*font,
                      "A\U000E0100"
                      "B"),
              12);
    // A selector with nothing before it stands alone (and has no glyph).
    EXPECT_EQ(Measure(*font,
                      "\U000E0100"
                      "A"),
              10);
}

TEST(FontFile, VersionZeroHasNoKerningAndKeepsItsMetrics) {
    tools::FontDescription desc = BasicFont();
    desc.version = 0;
    desc.metrics.codePage = 65001;
    auto font = Load(Bytes(desc));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->file().version(), 0);
    // The description still lists a pair, but a version 0 file reports none, so AB measures 10 +
    // 12 = 22.
    EXPECT_EQ(font->file().metrics().kerningPairCount, 0u);
    EXPECT_EQ(font->file().metrics().ascent, 14);
    EXPECT_EQ(font->codePage(), 65001);
    EXPECT_EQ(Measure(*font, "AB"), 22);
    RecordingSink sink;
    // A start of 2 puts the line top at 0, since half the extra height of 4 is taken off. The
    // glyph's position is then its bare offset, (1, 2).
    font->LayOut("A", 0, 2, &sink);
    ASSERT_EQ(sink.placed.size(), 1u);
    EXPECT_EQ(sink.placed[0], (Placed{1, 2, 4, 3, Glyph('A', 10, 4, 3).rows}));
}

TEST(FontFile, ExpandsOneBitAndFourBitImagesToCoverage) {
    tools::FontDescription desc = BasicFont();
    desc.imageFormat = fontfile::ImageFormat::OneBit;
    tools::FontGlyphImage one = Glyph('A', 10, 10, 2);
    // Ten pixels need two bytes. The third byte of each row is 0xFF, so it would show up as extra
    // coverage if it were read.
    one.pitch = 3;  // wider than needed: the trailing byte is ignored
    one.rows = {0b10000001, 0b01000000, 0xFF, 0xFF, 0b10000000, 0xFF};
    desc.glyphs = {one};
    auto font = Load(Bytes(desc, false));
    ASSERT_TRUE(font);
    RecordingSink sink;
    font->LayOut("A", 0, 2, &sink);
    ASSERT_EQ(sink.placed.size(), 1u);
    // The highest bit is the leftmost pixel: 0b10000001 followed by 0b01 gives pixels 0, 7 and 9.
    // In the second row 0xFF and one more bit give nine set pixels and a clear one.
    EXPECT_EQ(sink.placed[0].pixels, (std::vector<uint8_t>{255, 0,   0,   0,   0,   0,   0,   255, 0,   255,  //
                                                           255, 255, 255, 255, 255, 255, 255, 255, 255, 0}));

    desc.imageFormat = fontfile::ImageFormat::FourBit;
    tools::FontGlyphImage four = Glyph('A', 10, 3, 2);
    // Three pixels take one and a half bytes. The spare nibbles here are A and F, not zero, so
    // drawing them by mistake would show.
    four.pitch = 2;  // odd width: the last low nibble is padding
    four.rows = {0x0F, 0x8A, 0x13, 0x5F};
    desc.glyphs = {four};
    font = Load(Bytes(desc, true));
    ASSERT_TRUE(font);
    // The sink still holds the one-bit glyph, which would spoil the count and the index below.
    sink.placed.clear();
    font->LayOut("A", 0, 2, &sink);
    ASSERT_EQ(sink.placed.size(), 1u);
    // The high nibble comes first, and 17 stretches 0..15 to 0..255: 0x0F gives 0 and 15 * 17 =
    // 255, and 0x8A gives 8 * 17 with its A left out.
    EXPECT_EQ(sink.placed[0].pixels, (std::vector<uint8_t>{0, 255, 8 * 17, 1 * 17, 3 * 17, 5 * 17}));
}

TEST(FontFile, PackedAndUnpackedImagesDrawTheSame) {
    tools::FontDescription desc = BasicFont();
    desc.glyphs.push_back(Glyph('C', 9, 40, 30, 0, 0, 7));  // big enough to pack
    RecordingSink packed, raw;
    auto a = Load(Bytes(desc, true, true));
    auto b = Load(Bytes(desc, false, false));
    ASSERT_TRUE(a && b);
    a->LayOut("ABC\U00020B9F", 3, 4, &packed);
    b->LayOut("ABC\U00020B9F", 3, 4, &raw);
    EXPECT_EQ(packed.placed, raw.placed);
    // The paints are those of A, B and C; the fourth character adds none. The count also keeps the
    // comparison above from passing with two empty lists.
    EXPECT_EQ(packed.placed.size(), 3u);
}

TEST(FontFile, LaterEntriesReplaceEarlierOnesWithTheSameCode) {
    tools::FontDescription desc = BasicFont();
    // BasicFont already has an A that advances by 10; this one comes later in the file and wins.
    desc.glyphs.push_back(Glyph('A', 33, 2, 2));
    auto font = Load(Bytes(desc));
    ASSERT_TRUE(font);
    EXPECT_EQ(Measure(*font, "A"), 33);
}

TEST(FontFile, KerningSearchesOnlyTheFirstRunOfItsFirstCode) {
    tools::FontDescription desc = BasicFont();
    desc.glyphs.push_back(Glyph('C', 8, 2, 2));
    desc.glyphs.push_back(Glyph('D', 6, 2, 2));
    // The pairs of A are parted by one of B on purpose. The search stops at the end of the first
    // run, so (A, D) is not reached and AD stays 10 + 6 = 16 instead of 11.
    desc.kerning = {{'A', 'B', -2}, {'A', 'C', -3}, {'B', 'A', 1}, {'A', 'D', -5}};
    auto font = Load(Bytes(desc));
    ASSERT_TRUE(font);
    EXPECT_EQ(Measure(*font, "AB"), 20);
    EXPECT_EQ(Measure(*font, "AC"), 15);
    EXPECT_EQ(Measure(*font, "BA"), 23);
    EXPECT_EQ(Measure(*font, "AD"), 16);  // in a second run of 'A': never found
    // No pair starts with C, so this is the plain 8 + 10.
    EXPECT_EQ(Measure(*font, "CA"), 18);
}

TEST(FontFile, AFileWithoutGlyphsLoadsAndMeasuresNothing) {
    tools::FontDescription desc = BasicFont();
    desc.glyphs.clear();
    desc.kerning.clear();
    auto font = Load(Bytes(desc));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->file().glyphCount(), 0u);
    // Even the two spaces measure nothing, as their advances come from glyph entries like those of
    // any letter.
    EXPECT_EQ(Measure(*font, "AB \x81\x40"), 0);
}

// A damaged file is refused with its reason; one that is not a font data
// file is refused as such.
TEST(FontFile, RefusesFilesThatCannotBeTrusted) {
    // The last argument leaves the info block unpacked, so the patches below can write its fields
    // directly at their places in the file.
    const std::vector<uint8_t> good = Bytes(BasicFont(), true, false);
    // Makes a damage step that overwrites four bytes in little-endian order. Place and value are
    // captured by copy because the step runs long after this call has returned.
    auto patch32 = [](size_t at, uint32_t v) {
        return [at, v](std::vector<uint8_t>& f) { assets::WriteLe32(&f[at], v); };
    };
    // Each row names the status expected and a piece of the reason, which need not be the whole
    // text. A glyph count of 6 is just one more than the five entries of BasicFont, so it tests
    // the exact limit.
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        assets::FontLoadStatus status;
        const char* reason;
    } cases[] = {
        {"wrong magic", [](auto& f) { f[0] = 'X'; }, assets::FontLoadStatus::kNotAFontFile, "not a font data file"},
        {"version 2", [](auto& f) { f[4] = 2; }, assets::FontLoadStatus::kNotAFontFile, "version 2"},
        {"empty", [](auto& f) { f.clear(); }, assets::FontLoadStatus::kNotAFontFile, "not a font data file"},
        {"cut in the header", [](auto& f) { f.resize(20); }, assets::FontLoadStatus::kDamaged, "inside the header"},
        {"cut in the info block", [](auto& f) { f.resize(200); }, assets::FontLoadStatus::kDamaged,
         "beyond the file's end"},
        {"info block running past the end", patch32(28, 0x10000), assets::FontLoadStatus::kDamaged, "info block"},
        {"more glyphs than the block holds", patch32(fontfile::kGlyphCountAt, 6), assets::FontLoadStatus::kDamaged,
         "fewer than the 6 glyph entries"},
        {"glyph count at the top", patch32(fontfile::kGlyphCountAt, 0xFFFFFFFF), assets::FontLoadStatus::kDamaged,
         "glyph entries"},
        {"image area beyond the end", patch32(fontfile::kImageDataOffsetAt, 0x7FFFFFFF),
         assets::FontLoadStatus::kDamaged, "beyond the file's end"},
        {"giant scratch buffer", patch32(fontfile::kMaxGlyphImageBytesAt, 0xFFFFFFFF), assets::FontLoadStatus::kDamaged,
         "beyond any real glyph"},
        {"image format 3", [](auto& f) { f[fonttest::StoredInfoAt(fontfile::kImageFormatAt)] = 3; },
         assets::FontLoadStatus::kDamaged, "image format 3"},
        {"more kerning pairs than the block holds",
         patch32(fonttest::StoredInfoAt(fontfile::kMetricsAt + fontfile::kKerningPairCountAt), 2),
         assets::FontLoadStatus::kDamaged, "kerning pairs"},
        {"info block expanding beyond reason", patch32(24, 0xF0000000), assets::FontLoadStatus::kDamaged,
         "more than the file can hold"},
        {"info block shorter than its fixed part", patch32(24, 100), assets::FontLoadStatus::kDamaged, "info block"},
    };
    for (const auto& c : cases) {
        // Each case damages a new copy, so damage does not pile up from row to row.
        std::vector<uint8_t> file = good;
        c.damage(file);
        // This has no value yet, so the check below depends on Parse setting it when it refuses a
        // file.
        assets::FontLoadStatus status;
        std::string why;
        EXPECT_FALSE(assets::FontFile::Parse(file, &status, &why)) << c.name;
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

TEST(FontFile, LeavesOutGlyphsWhoseImagesAreBad) {
    tools::FontDescription desc = BasicFont();
    desc.glyphs.push_back(Glyph('C', 9, 40, 30, 0, 0, 7));
    std::vector<uint8_t> file = Bytes(desc, true, false);
    // 'A' points past the end, 'B' has a row too short for its width, and
    // the second wide code is one more than the header announces.
    assets::WriteLe32(&file[fonttest::StoredGlyphFieldAt(0, fontfile::kGlyphImageOffsetAt)], 0x10000000);
    assets::WriteLe32(&file[fonttest::StoredGlyphFieldAt(1, fontfile::kGlyphPitchAt)], 4);
    assets::WriteLe32(&file[fontfile::kWideGlyphCountAt], 0);
    std::string why;
    auto font = Load(file, &why);
    ASSERT_TRUE(font);
    // The three are A, B and the wide character. A bad glyph does not stop the font from loading;
    // it is counted and then measures as if it were absent.
    EXPECT_EQ(font->file().badGlyphCount(), 3u);
    EXPECT_EQ(Measure(*font, "A"), 0);
    EXPECT_EQ(Measure(*font, "B"), 0);
    EXPECT_EQ(Measure(*font, "\U00020B9F"), 0);
    // The glyphs that were left alone keep their advances: 9 for C and 7 for the space.
    EXPECT_EQ(Measure(*font, "C "), 16);

    // A packed image whose body is damaged is found out when first drawn;
    // from then on the character has no glyph.
    file = Bytes(desc, true, false);
    const uint32_t imageData = assets::ReadLe32(&file[fontfile::kImageDataOffsetAt]);
    // C was added after the five basic glyphs, so its entry is number 5. Its offset counts from
    // the start of the image area, which is why imageData is added below.
    const uint32_t cAt = assets::ReadLe32(&file[fonttest::StoredGlyphFieldAt(5, fontfile::kGlyphImageOffsetAt)]);
    // If C were stored unpacked, the bytes changed below would just be pixels, and nothing would
    // be found damaged.
    ASSERT_EQ(file[fonttest::StoredGlyphFieldAt(5, fontfile::kGlyphCompressedAt)], 1);
    file[imageData + cAt + 9] = file[imageData + cAt + 8];  // an escape byte where a literal was
    file[imageData + cAt + 10] = 0xFE;
    font = Load(file, &why);
    ASSERT_TRUE(font);
    RecordingSink sink;
    // C fails to unpack while it is being drawn, so it takes no room and A is painted at the
    // start: width 10, one paint.
    EXPECT_EQ(font->LayOut("CA", 0, 0, &sink), 10);
    EXPECT_EQ(sink.placed.size(), 1u);
    // The count is taken after the drawing, because loading does not unpack the image and so
    // cannot see this damage.
    EXPECT_EQ(font->file().badGlyphCount(), 1u);
}

// Truncations and boundary values in every field: each file either loads
// or is refused, and drawing with what loaded stays inside its masks.
TEST(FontFile, SurvivesADamagedFileCorpus) {
    tools::FontDescription desc = BasicFont();
    desc.glyphs.push_back(Glyph('C', 9, 40, 30, 0, 0, 7));
    const std::vector<uint8_t> good = Bytes(desc, true, false);
    const std::string everything = "AB C\x81\x40\nBA";
    // Tells whether the file loaded. The text is laid out once partly off the left edge and far
    // down, and once at the origin, with the sink checking the mask sizes both times.
    auto exercise = [&](const std::vector<uint8_t>& file) {
        auto font = Load(file);
        if (!font) return false;
        RecordingSink sink;
        font->LayOut(everything, -5, 1070, &sink);
        font->LayOut(everything, 0, 0, &sink);
        return true;
    };

    // The image area begins where the info block ends, so this is the shortest length that still
    // loads.
    const size_t infoEnd = assets::ReadLe32(&good[fontfile::kImageDataOffsetAt]);
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        // Without its whole info block a file is refused; cut in the image
        // area it loads without the glyphs that lie beyond the cut.
        EXPECT_EQ(exercise(cut), n >= infoEnd) << "cut at " << n;
    }

    const uint32_t boundaries[] = {0,      1,      2,       0x7F,       0x80,       0xFF,      0x7FFF,
                                   0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    std::vector<size_t> fields = {4, 8, 12, 16, 20, 24, 28};
    // Steps of two reach the start of 16-bit and 32-bit fields alike.
    for (size_t at = fontfile::kMetricsAt; at < fontfile::kMetricsAt + 24; at += 2)
        fields.push_back(fonttest::StoredInfoAt(at));
    fields.push_back(fonttest::StoredInfoAt(fontfile::kImageFormatAt));
    for (size_t g = 0; g < desc.glyphs.size(); ++g)
        for (size_t f = 0; f < 24; f += 2) fields.push_back(fonttest::StoredGlyphFieldAt(g, f));
    for (size_t field : fields) {
        for (uint32_t v : boundaries) {
            for (int width : {2, 4}) {
                std::vector<uint8_t> file = good;
                // A field close to the end may have room for two bytes but not for four.
                if (field + width > file.size()) continue;
                // Writes the low bytes first. With a width of two the upper half is dropped, so
                // 0x10000 is stored as 0.
                for (int i = 0; i < width; ++i) file[field + i] = static_cast<uint8_t>(v >> (8 * i));
                // The result is ignored, since a changed field may or may not make the file
                // unusable. What counts is that loading and drawing finish and the sink's checks
                // hold.
                exercise(file);
            }
        }
    }

    // A fixed seed gives the same files on each run, so a failure can be repeated.
    std::mt19937 random(5);
    const std::vector<uint8_t> packed = Bytes(desc, true, true);
    for (int round = 0; round < 3000; ++round) {
        // Odd rounds damage the packed file, where one changed bit can upset the unpacking of the
        // info block as well.
        std::vector<uint8_t> file = round % 2 ? packed : good;
        // Flips one to four bits. The count follows the round, so packed files get two or four and
        // the others one or three.
        for (int flips = 1 + round % 4; flips > 0; --flips) file[random() % file.size()] ^= 1u << (random() % 8);
        exercise(file);
    }
}

TEST(GlyphCache, DrawingTheSameTextAgainDecodesNothing) {
    auto font = Load(Bytes(BasicFont()));
    ASSERT_TRUE(font);
    RecordingSink sink;
    font->LayOut("ABAB A", 0, 0, &sink);
    const uint64_t decoded = font->cache().decodeCount();
    EXPECT_EQ(decoded, 3u);  // A, B and the space, once each
    font->LayOut("ABAB A", 0, 0, &sink);
    // Measuring without a sink must find its glyphs in the cache too.
    font->LayOut("BA", 0, 0, nullptr);
    EXPECT_EQ(font->cache().decodeCount(), decoded);
}

TEST(GlyphCache, ReusesTheCellFilledLongestAgoFirst) {
    // Two cells and a budget of 1000 bytes, so that either limit can be reached with a few glyphs.
    assets::GlyphCache cache(2, 1000);
    auto glyph = [](uint32_t code, int bytes) {
        assets::CachedGlyph g;
        g.code = code;
        // The pixels are what the byte budget counts; their values do not matter here.
        g.coverage.pixels.assign(bytes, 1);
        return g;
    };
    cache.Insert(glyph('a', 10));
    cache.Insert(glyph('b', 10));
    // Both cells are taken, so the one filled first, that of a, is used again.
    cache.Insert(glyph('c', 10));
    EXPECT_FALSE(cache.Find('a'));
    EXPECT_TRUE(cache.Find('b') && cache.Find('c'));
    // The byte budget also makes room, oldest first, but keeps the newest.
    cache.Insert(glyph('d', 995));
    // The new glyph takes the cell of b. The 10 bytes of c and the 995 of d would make 1005, over
    // the budget, so c has to go as well.
    EXPECT_FALSE(cache.Find('b') || cache.Find('c'));
    EXPECT_TRUE(cache.Find('d'));
    // What was dropped no longer counts: only the bytes of d remain.
    EXPECT_EQ(cache.bytes(), 995u);
}

}  // namespace
