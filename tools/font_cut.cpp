/*
 * Copies a font's general data, then its kept glyphs with their image rows, then the kerning
 * between them into a fresh description. Codes in keep that the font lacks are passed over without
 * an error. On failure *cut stays partly filled.
 */
#include "tools/font_cut.h"

#include <unordered_set>

#include "kit/text/text_codec.h"

namespace tools {

bool CutFont(const assets::FontFile& font, const std::u32string& keep, FontDescription* cut, std::string* why) {
    const std::unordered_set<uint32_t> kept(keep.begin(), keep.end());
    *cut = FontDescription{};
    cut->version = font.version();
    std::string utf16;  // the file's own spelling, UTF-16LE
    if (!kit::EncodeFromUtf8(font.faceName(), 1200, &utf16)) {
        *why = "the face name does not convert back to UTF-16";
        return false;
    }
    // Joins each byte pair low byte first: 0x42 0x30 becomes 0x3042. Without the uint8_t casts, a
    // signed char of 0x80 or above would set all the high bits.
    for (size_t i = 0; i + 1 < utf16.size(); i += 2)
        cut->faceName.push_back(static_cast<char16_t>(static_cast<uint8_t>(utf16[i]) | static_cast<uint8_t>(utf16[i + 1]) << 8));
    // Copied whole, so kerningPairCount may not match the pairs kept below; the writer counts
    // kerning itself.
    cut->metrics = font.metrics();
    cut->imageFormat = font.imageFormat();
    for (const assets::GlyphRecord* g : font.UsableGlyphs()) {
        if (!kept.count(g->code)) continue;
        FontGlyphImage image;
        image.code = g->code;
        image.offsetX = g->offsetX;
        image.offsetY = g->offsetY;
        image.advance = g->advance;
        image.width = g->width;
        image.height = g->height;
        image.pitch = g->pitch;
        if (!font.ReadImageRows(*g, &image.rows)) {
            *why = "the image of character " + std::to_string(g->code) + " is damaged";
            return false;
        }
        cut->glyphs.push_back(std::move(image));
    }
    for (const assets::FontFile::KerningPair& p : font.KerningPairs())
        if (kept.count(p.first) && kept.count(p.second)) cut->kerning.push_back({p.first, p.second, p.adjust});
    return true;
}

}  // namespace tools
