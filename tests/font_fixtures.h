// Small hand-made font data files for the font tests: a few glyphs whose
// images and metrics are easy to predict pixel by pixel.
#pragma once

#include <string>
#include <vector>

#include "tools/font_writer.h"

namespace fonttest {

// One glyph with an 8-bit image whose pixel (x, y) has coverage
// seed + 16 * y + x (so every pixel is told apart), or with the image given.
inline tools::FontGlyphImage Glyph(uint32_t code, int advance, int width, int height, int offsetX = 0, int offsetY = 0,
                                   uint8_t seed = 100) {
    tools::FontGlyphImage g;
    g.code = code;
    g.advance = static_cast<int16_t>(advance);
    g.width = static_cast<uint16_t>(width);
    g.height = static_cast<uint16_t>(height);
    g.offsetX = static_cast<int16_t>(offsetX);
    g.offsetY = static_cast<int16_t>(offsetY);
    g.pitch = static_cast<uint32_t>(width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) g.rows.push_back(static_cast<uint8_t>(seed + 16 * y + x));
    return g;
}

// Coverage the glyph above gives at (x, y).
inline int GlyphCoverage(int x, int y, uint8_t seed = 100) { return static_cast<uint8_t>(seed + 16 * y + x); }

// A version-1, 8-bit font: 'A' (advance 10, 4x3 image at (1, 2)), 'B'
// (advance 12), space (advance 7) and U+3000 (advance 20) with images that
// must never show, a wide character U+20B9F (advance 30), kerning (A, B) -2.
inline tools::FontDescription BasicFont() {
    tools::FontDescription font;
    font.faceName = u"Test Face";
    font.metrics.size = 16;
    font.metrics.cellHeight = 19;  // odd: the loader makes it 20
    font.metrics.extraHeight = 4;
    font.metrics.ascent = 14;
    font.metrics.maxGlyphWidth = 8;
    font.metrics.codePage = 932;
    font.imageFormat = fontfile::ImageFormat::EightBit;
    font.glyphs = {Glyph('A', 10, 4, 3, 1, 2), Glyph('B', 12, 5, 4, 0, 1, 40), Glyph(' ', 7, 3, 3),
                   Glyph(0x3000, 20, 3, 3), Glyph(0x20B9F, 30, 6, 6, 0, 0, 10)};
    font.kerning = {{'A', 'B', -2}};
    return font;
}

inline std::vector<uint8_t> Bytes(const tools::FontDescription& font, bool packGlyphs = true, bool packInfo = true) {
    return tools::WriteFontFile(font, tools::FontWriteOptions{packGlyphs, packInfo});
}

// Where a byte of the info block (at, counted as the reader keeps it in the
// version-1 layout) lies in a file written with packInfo false: its codec
// block then holds the block's bytes as they are, behind a 9-byte header.
inline size_t StoredInfoAt(size_t at, uint16_t version = 1) {
    const bool shifted = version == 0 && at >= fontfile::kMetricsAt + fontfile::kVersion0MetricsSize;
    return at + 9 - (shifted ? fontfile::kVersion0Shift : 0);
}

inline size_t StoredGlyphFieldAt(size_t glyph, size_t field, uint16_t version = 1) {
    return StoredInfoAt(fontfile::kGlyphTableAt + fontfile::kGlyphEntrySize * glyph + field, version);
}

}  // namespace fonttest
