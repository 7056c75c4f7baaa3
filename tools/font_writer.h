// Writes font data files (.dft) from glyph images and metrics: our font
// maker's back end, and the way tests build small files by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/font_file.h"
#include "assets/font_format.h"

namespace tools {

struct FontGlyphImage {
    uint32_t code = 0;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    int16_t advance = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t pitch = 0;         // bytes per row of rows
    std::vector<uint8_t> rows;  // height * pitch bytes in the file's image format
};

struct FontKerning {
    uint32_t first = 0;
    uint32_t second = 0;
    int32_t adjust = 0;
};

struct FontDescription {
    uint16_t version = fontfile::kLatestVersion;
    std::u16string faceName;
    assets::FontMetrics metrics;  // kerningPairCount is taken from kerning
    fontfile::ImageFormat imageFormat = fontfile::ImageFormat::EightBit;
    std::vector<FontGlyphImage> glyphs;  // written in this order
    std::vector<FontKerning> kerning;    // written in this order; dropped in version 0
};

struct FontWriteOptions {
    bool packGlyphs = true;  // each image as a codec block when that is smaller
    bool packInfo = true;    // false: the info block's codec block holds only literals
};

struct FontWriteStats {
    size_t infoBytes = 0;         // expanded info block
    size_t infoPackedBytes = 0;   // its codec block
    size_t imageBytes = 0;        // glyph images as expanded
    size_t imagePackedBytes = 0;  // the glyph image area as written
    size_t packedGlyphs = 0;
};

std::vector<uint8_t> WriteFontFile(const FontDescription& font, const FontWriteOptions& options,
                                   FontWriteStats* stats = nullptr);

// Codes above 0xFFFF among the glyphs (the header's wideGlyphCount).
uint32_t CountWideGlyphs(const std::vector<FontGlyphImage>& glyphs);

}  // namespace tools
