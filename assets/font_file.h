// A parsed font data file: the file copy, its expanded info block, the code
// index and the glyph images decoded on demand. Every offset, count and size
// read from the file is checked before use: a file that cannot be trusted as
// a whole is refused with a reason, and a glyph whose own record or image is
// bad is left out (the font then has no glyph for that character).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/font_format.h"
#include "kit/draw/backscreen.h"

namespace assets {

struct FontMetrics {
    uint16_t thickness = 0;
    uint16_t size = 0;
    uint16_t cellHeight = 0;
    uint16_t extraHeight = 0;
    uint8_t italic = 0;
    uint16_t maxGlyphWidth = 0;
    uint16_t charSet = 0;
    uint16_t codePage = fontfile::kNoCodePage;
    uint16_t ascent = 0;
    uint32_t kerningPairCount = 0;
};

struct GlyphRecord {
    uint32_t code = 0;
    bool compressed = false;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    int16_t advance = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t imageOffset = 0;
    uint32_t pitch = 0;
};

// A glyph's coverage, one byte (0..255) per pixel, rows of width bytes, and
// where in it the covered pixels lie, so painting never visits empty ones.
struct CoverageMask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    std::vector<kit::CoverageRun> runs;  // rows top to bottom, runs left to right (joined once cached)
};

// Finds the runs of solid and of partly covered pixels of mask.
void FindCoverageRuns(CoverageMask* mask);

enum class FontLoadStatus { kOk, kNotAFontFile, kDamaged, kOutOfMemory };

class FontFile final {
public:
    // Refuses a file that is not a font data file (wrong magic, version above
    // 1: kNotAFontFile) or whose header or info block cannot be trusted
    // (kDamaged, with the reason in *why).
    static std::unique_ptr<FontFile> Parse(std::vector<uint8_t> bytes, FontLoadStatus* status, std::string* why);

    uint16_t version() const { return version_; }
    const FontMetrics& metrics() const { return metrics_; }
    fontfile::ImageFormat imageFormat() const { return imageFormat_; }
    uint32_t glyphCount() const { return glyphCount_; }
    uint32_t wideGlyphCount() const { return wideGlyphCount_; }
    uint32_t imageDataOffset() const { return imageDataOffset_; }
    uint32_t maxGlyphImageBytes() const { return maxGlyphImageBytes_; }
    size_t fileSize() const { return file_.size(); }
    size_t infoBlockSize() const { return info_.size() - fontfile::kHeaderSize; }
    // Entries left out at loading because their record points outside the file.
    uint32_t badGlyphCount() const { return badGlyphCount_; }
    // The source face's name (UTF-16 in the file) as UTF-8.
    std::string faceName() const;

    // The entry for a code point, or null when the file has none (or it is bad).
    const GlyphRecord* Find(uint32_t code) const;
    // The kerning adjustment for the pair, searched in the run of the first
    // pair whose first code matches; 0 when there is none.
    int KerningAdjust(uint32_t first, uint32_t second) const;
    bool HasKerning() const { return !kerningRuns_.empty(); }

    // Every usable glyph, in table order (as Find sees them: a later entry for a code replaces an earlier one).
    std::vector<const GlyphRecord*> UsableGlyphs() const;
    // A glyph's image rows as the file holds them unpacked: height * pitch
    // bytes in the file's image format. false when the image is damaged.
    bool ReadImageRows(const GlyphRecord& glyph, std::vector<uint8_t>* rows) const;
    struct KerningPair {
        uint32_t first = 0, second = 0;
        int32_t adjust = 0;
    };
    // The kerning pairs in file order.
    std::vector<KerningPair> KerningPairs() const;
    // Expands a glyph's image into coverage (clipped to kMaxMaskSide on each
    // side). false when the image turns out damaged; the glyph is then marked
    // bad and Find no longer returns it.
    bool DecodeCoverage(const GlyphRecord& glyph, CoverageMask* mask);

    // No glyph is painted beyond this many pixels on a side (the screen is smaller).
    static constexpr int kMaxMaskSide = 2048;

private:
    FontFile() = default;
    bool Load(std::vector<uint8_t> bytes, FontLoadStatus* status, std::string* why);
    bool CheckGlyph(const GlyphRecord& g) const;
    // The glyph's unpacked rows: in the file, or expanded into *scratch; null when damaged.
    const uint8_t* ImageRows(const GlyphRecord& glyph, std::vector<uint8_t>* scratch) const;
    void MarkBad(const GlyphRecord& glyph);

    std::vector<uint8_t> file_;  // the whole file, kept for the handle's life
    std::vector<uint8_t> info_;  // header copy + expanded info block, version-1 layout
    std::vector<uint8_t> scratch_;
    uint16_t version_ = 0;
    uint32_t imageDataOffset_ = 0;
    uint32_t maxGlyphImageBytes_ = 0;
    uint32_t glyphCount_ = 0;
    uint32_t wideGlyphCount_ = 0;
    uint32_t badGlyphCount_ = 0;
    FontMetrics metrics_;
    fontfile::ImageFormat imageFormat_ = fontfile::ImageFormat::EightBit;
    std::vector<GlyphRecord> glyphs_;  // table order
    std::vector<int32_t> index_;       // 65,536 slots: position in glyphs_, or -1
    std::vector<int32_t> wideGlyphs_;  // positions of codes above 0xFFFF, table order
    struct KerningRun {
        uint32_t start, count;
    };
    std::unordered_map<uint32_t, KerningRun> kerningRuns_;  // first code -> its first run
    std::vector<uint8_t> badGlyphs_;                        // per entry: 1 when left out
};

}  // namespace assets
