/*
 * Lays out a font description as file bytes: a fixed header, the info block as a codec block, then
 * the glyph images end to end. The info block is first built plain with its glyph entries blank;
 * the image loop then fills each entry with the place its image got, and only after that is the
 * block encoded. The header comes last because it holds sizes known only by then. All numbers are
 * little-endian.
 */
#include "tools/font_writer.h"

#include <algorithm>
#include <array>

#include "assets/byte_order.h"
#include "assets/codec_block.h"
#include "tools/codec_block_writer.h"

namespace tools {
namespace {

using namespace fontfile;

// A codec block of literals only. With an escape byte that the data never
// holds, the body is the data itself, byte for byte, which keeps the info
// block's fields at fixed places in the file (tests patch them there).
std::vector<uint8_t> StoreAsCodecBlock(const std::vector<uint8_t>& data) {
    std::array<size_t, 256> counts{};
    for (uint8_t b : data) ++counts[b];
    // Picks the least used byte value, the lowest on a tie. For the data 0, 0, 1 that is 2, which
    // does not occur, so nothing needs doubling.
    const uint8_t escape = static_cast<uint8_t>(std::min_element(counts.begin(), counts.end()) - counts.begin());
    std::vector<uint8_t> block(assets::kCodecHeaderSize);
    block.reserve(assets::kCodecHeaderSize + data.size() + counts[escape]);
    for (uint8_t b : data) {
        block.push_back(b);
        // When all 256 values occur, the escape does too, and it is written twice to stand for
        // itself.
        if (b == escape) block.push_back(b);
    }
    // Filled in last, since the second size covers header and body together. The first is the size
    // of the plain data, and the escape byte follows both.
    assets::WriteLe32(block.data(), static_cast<uint32_t>(data.size()));
    assets::WriteLe32(block.data() + 4, static_cast<uint32_t>(block.size()));
    block[8] = escape;
    return block;
}

// Builds the plain info block, with the glyph entries left zero for WriteFontFile to fill.
std::vector<uint8_t> InfoBlock(const FontDescription& font) {
    const bool v0 = font.version == 0;
    const size_t metricsSize = v0 ? kVersion0MetricsSize : kMetricsSize;
    const size_t kerningCount = v0 ? 0 : font.kerning.size();
    // The layout constants count from the start of the file, so the header size is taken off to
    // index this block. Version 0 has shorter metrics, which moves the tables behind them forward.
    const size_t glyphTableAt = kGlyphTableAt - kHeaderSize - (v0 ? kVersion0Shift : 0);
    std::vector<uint8_t> info(glyphTableAt + kGlyphEntrySize * font.glyphs.size() + kKerningPairSize * kerningCount, 0);

    // A longer name is cut to the field, and a shorter one leaves zeros after it.
    for (size_t i = 0; i < kFaceNameUnits && i < font.faceName.size(); ++i)
        assets::WriteLe16(&info[kFaceNameAt - kHeaderSize + 2 * i], font.faceName[i]);
    uint8_t* m = &info[kMetricsAt - kHeaderSize];
    const assets::FontMetrics& fm = font.metrics;
    assets::WriteLe16(m + kThicknessAt, fm.thickness);
    assets::WriteLe16(m + kSizeAt, fm.size);
    assets::WriteLe16(m + kCellHeightAt, fm.cellHeight);
    assets::WriteLe16(m + kExtraHeightAt, fm.extraHeight);
    m[kItalicAt] = fm.italic;
    assets::WriteLe16(m + kMaxGlyphWidthAt, fm.maxGlyphWidth);
    assets::WriteLe16(m + kCharSetAt, fm.charSet);
    assets::WriteLe16(m + kCodePageAt, fm.codePage);
    assets::WriteLe16(m + kAscentAt, fm.ascent);
    if (!v0) assets::WriteLe32(m + kKerningPairCountAt, static_cast<uint32_t>(kerningCount));
    // The image format byte directly follows the metrics, so its place depends on the version.
    info[kMetricsAt - kHeaderSize + metricsSize] = static_cast<uint8_t>(font.imageFormat);

    for (size_t i = 0; i < kerningCount; ++i) {
        // The pairs start after the last glyph entry.
        uint8_t* p = &info[glyphTableAt + kGlyphEntrySize * font.glyphs.size() + kKerningPairSize * i];
        assets::WriteLe32(p + kPairFirstAt, font.kerning[i].first);
        assets::WriteLe32(p + kPairSecondAt, font.kerning[i].second);
        // Negative shifts are stored in two's complement: -1 becomes 0xFFFFFFFF.
        assets::WriteLe32(p + kPairAdjustAt, static_cast<uint32_t>(font.kerning[i].adjust));
    }
    return info;
}

}  // namespace

uint32_t CountWideGlyphs(const std::vector<FontGlyphImage>& glyphs) {
    return static_cast<uint32_t>(
        std::count_if(glyphs.begin(), glyphs.end(), [](const auto& g) { return g.code > 0xFFFF; }));
}

std::vector<uint8_t> WriteFontFile(const FontDescription& font, const FontWriteOptions& options,
                                   FontWriteStats* stats) {
    FontWriteStats counted;
    std::vector<uint8_t> info = InfoBlock(font);
    // Must agree with the same sum in InfoBlock, or the entries would be written over other
    // fields.
    const size_t glyphTableAt = kGlyphTableAt - kHeaderSize - (font.version == 0 ? kVersion0Shift : 0);

    // The glyph images, each packed when that makes it smaller.
    std::vector<uint8_t> images;
    uint32_t maxImageBytes = 0;
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        const FontGlyphImage& g = font.glyphs[i];
        uint8_t* e = &info[glyphTableAt + kGlyphEntrySize * i];
        assets::WriteLe32(e + kGlyphCodeAt, g.code);
        assets::WriteLe16(e + kGlyphOffsetXAt, static_cast<uint16_t>(g.offsetX));
        assets::WriteLe16(e + kGlyphOffsetYAt, static_cast<uint16_t>(g.offsetY));
        assets::WriteLe16(e + kGlyphAdvanceAt, static_cast<uint16_t>(g.advance));
        assets::WriteLe16(e + kGlyphWidthAt, g.width);
        assets::WriteLe16(e + kGlyphHeightAt, g.height);
        // Counts from the start of the image data, not of the file; the header's image offset
        // gives the base.
        assets::WriteLe32(e + kGlyphImageOffsetAt, static_cast<uint32_t>(images.size()));
        assets::WriteLe32(e + kGlyphPitchAt, g.pitch);
        // The largest image is taken at its unpacked size, even when it is stored packed.
        maxImageBytes = std::max(maxImageBytes, static_cast<uint32_t>(g.rows.size()));
        counted.imageBytes += g.rows.size();
        std::vector<uint8_t> packed;
        if (options.packGlyphs && !g.rows.empty()) packed = EncodeCodecBlock(g.rows.data(), g.rows.size());
        // A packed image that is not strictly smaller is dropped and the plain rows are stored.
        // The entry's flag then stays 0, which is how the two are told apart.
        if (!packed.empty() && packed.size() < g.rows.size()) {
            e[kGlyphCompressedAt] = 1;
            images.insert(images.end(), packed.begin(), packed.end());
            ++counted.packedGlyphs;
        } else {
            images.insert(images.end(), g.rows.begin(), g.rows.end());
        }
    }
    counted.imagePackedBytes = images.size();

    // Encoded only now, because the loop above was still writing into info.
    std::vector<uint8_t> block =
        options.packInfo ? EncodeCodecBlock(info.data(), info.size()) : StoreAsCodecBlock(info);
    counted.infoBytes = info.size();
    counted.infoPackedBytes = block.size();

    std::vector<uint8_t> file(kHeaderSize, 0);
    std::copy(std::begin(kMagic), std::end(kMagic), file.begin());
    assets::WriteLe16(&file[kVersionAt], font.version);
    // The images follow the encoded block, so their offset depends on its encoded size, not on
    // that of info.
    assets::WriteLe32(&file[kImageDataOffsetAt], static_cast<uint32_t>(kHeaderSize + block.size()));
    assets::WriteLe32(&file[kMaxGlyphImageBytesAt], maxImageBytes);
    assets::WriteLe32(&file[kGlyphCountAt], static_cast<uint32_t>(font.glyphs.size()));
    assets::WriteLe32(&file[kWideGlyphCountAt], CountWideGlyphs(font.glyphs));
    file.insert(file.end(), block.begin(), block.end());
    file.insert(file.end(), images.begin(), images.end());
    if (stats) *stats = counted;
    return file;
}

}  // namespace tools
