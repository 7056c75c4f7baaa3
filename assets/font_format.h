// Layout of the font data file (.dft): a 24-byte header, an info block stored
// as one codec block, then the glyph image area. Shared by the reader and by
// our font maker so both agree on every offset.
#pragma once

#include <cstdint>
#include <cstring>

#include "assets/byte_order.h"

namespace fontfile {

constexpr char kMagic[4] = {'F', 'N', 'T', 'F'};
constexpr uint16_t kLatestVersion = 1;

// Header (file offsets).
constexpr size_t kHeaderSize = 24;
constexpr size_t kVersionAt = 4;
constexpr size_t kImageDataOffsetAt = 8;
constexpr size_t kMaxGlyphImageBytesAt = 12;
constexpr size_t kGlyphCountAt = 16;
constexpr size_t kWideGlyphCountAt = 20;

// Info block, as the reader keeps it: offsets count from the start of the
// file as if the expanded block lay right behind the header (version 1 layout).
constexpr size_t kFaceNameAt = 24;  // UTF-16LE, 128 code units
constexpr size_t kFaceNameUnits = 128;
constexpr size_t kMetricsAt = 280;
constexpr size_t kMetricsSize = 64;
constexpr size_t kVersion0MetricsSize = 20;
constexpr size_t kVersion0Shift = kMetricsSize - kVersion0MetricsSize;  // 44
constexpr size_t kImageFormatAt = 344;
constexpr size_t kGlyphTableAt = 412;
constexpr size_t kGlyphEntrySize = 32;
constexpr size_t kKerningPairSize = 16;

// FontMetrics fields (offsets inside the metrics block).
constexpr size_t kThicknessAt = 0;
constexpr size_t kSizeAt = 2;
constexpr size_t kCellHeightAt = 4;
constexpr size_t kExtraHeightAt = 6;
constexpr size_t kItalicAt = 8;
constexpr size_t kMaxGlyphWidthAt = 10;
constexpr size_t kCharSetAt = 12;
constexpr size_t kCodePageAt = 14;
constexpr size_t kAscentAt = 16;
constexpr size_t kKerningPairCountAt = 20;

constexpr uint16_t kNoCodePage = 0xFFFF;

// GlyphEntry fields.
constexpr size_t kGlyphCodeAt = 0;
constexpr size_t kGlyphCompressedAt = 4;
constexpr size_t kGlyphOffsetXAt = 6;
constexpr size_t kGlyphOffsetYAt = 8;
constexpr size_t kGlyphAdvanceAt = 10;
constexpr size_t kGlyphWidthAt = 12;
constexpr size_t kGlyphHeightAt = 14;
constexpr size_t kGlyphImageOffsetAt = 16;
constexpr size_t kGlyphPitchAt = 20;

// KerningPair fields.
constexpr size_t kPairFirstAt = 0;
constexpr size_t kPairSecondAt = 4;
constexpr size_t kPairAdjustAt = 8;

enum class ImageFormat : uint8_t { OneBit = 0, FourBit = 1, EightBit = 2 };

inline int BitsPerPixel(ImageFormat f) {
    switch (f) {
        case ImageFormat::OneBit: return 1;
        case ImageFormat::FourBit: return 4;
        case ImageFormat::EightBit: return 8;
    }
    return 8;
}

// Smallest row length in bytes that holds width pixels.
inline uint64_t MinPitch(ImageFormat f, uint64_t width) { return (width * BitsPerPixel(f) + 7) / 8; }

constexpr uint32_t kVariationSelectorFirst = 0xE0100;
constexpr uint32_t kVariationSelectorLast = 0xE01EF;

}  // namespace fontfile
