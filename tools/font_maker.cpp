/*
 * Turns characters of a scalable face into glyph images and metrics at one pixel size. The options
 * are checked first, then FreeType and the face are opened, the line metrics are worked out, and
 * each character is rendered and copied before the next is loaded. Kerning comes last because it
 * needs the list of glyphs that were really made. FreeType measures here in 1/64 pixel, so values
 * are rounded to whole pixels on the way.
 */
#include "tools/font_maker.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <memory>
#include <set>

#include "kit/text/text_codec.h"

namespace tools {
namespace {

using fontfile::ImageFormat;

constexpr uint16_t kShiftJisCharSet = 128;
constexpr uint16_t kDefaultCharSet = 1;

struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

// Any number other than 1 or 4 becomes eight bits; MakeFont refuses other depths before calling
// this.
ImageFormat FormatOfBits(int bits) {
    return bits == 1 ? ImageFormat::OneBit : bits == 4 ? ImageFormat::FourBit : ImageFormat::EightBit;
}

// Copies FreeType's bitmap into rows of the file's image format.
void StoreBitmap(const FT_Bitmap& bitmap, ImageFormat format, FontGlyphImage* glyph) {
    glyph->width = static_cast<uint16_t>(bitmap.width);
    glyph->height = static_cast<uint16_t>(bitmap.rows);
    glyph->pitch = static_cast<uint32_t>(fontfile::MinPitch(format, bitmap.width));
    // The zero fill matters for four-bit images, whose pixels are OR-ed in two to a byte.
    glyph->rows.assign(size_t{glyph->pitch} * bitmap.rows, 0);
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        // Source rows are stepped by FreeType's own pitch, which may include padding and differ
        // from the pitch stored in the glyph.
        const uint8_t* src = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        uint8_t* dst = glyph->rows.data() + size_t{glyph->pitch} * y;
        switch (format) {
            // FreeType's mono bitmaps are already packed eight pixels to a byte, so the bytes are
            // copied as they are.
            case ImageFormat::OneBit: std::copy(src, src + glyph->pitch, dst); break;
            case ImageFormat::EightBit: std::copy(src, src + bitmap.width, dst); break;
            case ImageFormat::FourBit:
                for (unsigned x = 0; x < bitmap.width; ++x) {
                    // Scales 0..255 to 0..15, rounding to nearest: 128 gives (1920 + 127) / 255 =
                    // 8 and 255 gives 15.
                    const uint8_t level = static_cast<uint8_t>((src[x] * 15 + 127) / 255);
                    // The left pixel of each pair takes the high four bits, the right one the low
                    // four.
                    dst[x / 2] |= x % 2 ? level : level << 4;
                }
                break;
        }
    }
}

std::u16string FaceNameOf(FT_Face face) {
    std::string name = face->family_name ? face->family_name : "";
    if (face->style_name && *face->style_name) name += std::string(" ") + face->style_name;
    std::u16string wide;
    for (char32_t c : kit::DecodeToCodePoints(name, kit::kCodePageUtf8)) {
        // Each character must fit one 16-bit unit; as no surrogate pairs are made, the cut below
        // cannot split one.
        if (c > 0xFFFF) continue;
        wide.push_back(static_cast<char16_t>(c));
    }
    // One unit is kept back, so the fixed-size name field in the file ends with a zero.
    return wide.substr(0, fontfile::kFaceNameUnits - 1);
}

}  // namespace

// Mono rendering gives one bit per pixel and normal rendering 256 grey levels. StoreBitmap relies
// on this pairing with the image format.
int FontMakerLoadFlags(int bitsPerPixel) {
    return FT_LOAD_RENDER | (bitsPerPixel == 1 ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
}

bool MakeFont(const std::string& facePath, const std::u32string& codes, const FontMakeOptions& options,
              FontDescription* font, std::u32string* missing, std::string* why) {
    if (options.bitsPerPixel != 1 && options.bitsPerPixel != 4 && options.bitsPerPixel != 8) {
        *why = "the format is 1, 4 or 8 bits per pixel";
        return false;
    }
    if (options.pixelSize < 1 || options.pixelSize > 1000) {
        *why = "the size is 1 to 1000 pixels";
        return false;
    }
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) {
        *why = "FreeType did not start";
        return false;
    }
    LibraryPtr library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), facePath.c_str(), 0, &rawFace) != 0) {
        *why = "cannot open the face " + facePath;
        return false;
    }
    // Declared after the library so that it is destroyed first; closing FreeType also frees its
    // faces, and freeing one afterwards would be a double free.
    FacePtr face(rawFace);
    // A width of 0 tells FreeType to use the same size as the height.
    if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(options.pixelSize)) != 0) {
        *why = "the face has no size of " + std::to_string(options.pixelSize) + " pixels";
        return false;
    }

    const ImageFormat format = FormatOfBits(options.bitsPerPixel);
    const FT_Size_Metrics& sm = face->size->metrics;
    // Rounds up to whole pixels: an ascender of 1100 is 17.2 pixels and gives 18. The descender is
    // negative below the baseline, so -300 gives 5, and the cell is 23 high.
    const int ascent = static_cast<int>((sm.ascender + 63) >> 6);
    const int descent = static_cast<int>((-sm.descender + 63) >> 6);
    *font = FontDescription{};
    font->version = options.version;
    font->imageFormat = format;
    font->faceName = FaceNameOf(face.get());
    assets::FontMetrics& m = font->metrics;
    m.size = static_cast<uint16_t>(options.pixelSize);
    m.ascent = static_cast<uint16_t>(ascent);
    m.cellHeight = static_cast<uint16_t>(ascent + descent);
    // The face's line box is taller than the nominal size by its leading; the
    // layout takes it off the line height and half of it off the drawing y.
    m.extraHeight = static_cast<uint16_t>(std::max(0, ascent + descent - options.pixelSize));
    m.codePage = static_cast<uint16_t>(options.codePage);
    m.charSet = options.codePage == kit::kCodePageShiftJis ? kShiftJisCharSet : kDefaultCharSet;
    m.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    // The table is absent from some faces; the thickness then keeps its default.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.get(), FT_SFNT_OS2)))
        m.thickness = os2->usWeightClass;

    // The set drops duplicates and sorts, which puts the glyphs in code order.
    std::set<char32_t> unique(codes.begin(), codes.end());
    std::vector<FT_UInt> glyphIndices;
    missing->clear();
    for (char32_t code : unique) {
        const FT_UInt index = FT_Get_Char_Index(face.get(), code);
        // Index 0 is the face's placeholder for characters it lacks.
        if (index == 0) {
            missing->push_back(code);
            continue;
        }
        if (FT_Load_Glyph(face.get(), index, FontMakerLoadFlags(options.bitsPerPixel)) != 0) {
            missing->push_back(code);
            continue;
        }
        // The slot belongs to the face and is overwritten by the next load, so its bitmap and
        // measures are copied out within this pass.
        const FT_GlyphSlot slot = face->glyph;
        FontGlyphImage glyph;
        glyph.code = code;
        glyph.offsetX = static_cast<int16_t>(slot->bitmap_left);
        // FreeType counts bitmap_top upwards from the baseline, while the file counts down from
        // the top of the line: an ascent of 18 and a top of 14 give 4.
        glyph.offsetY = static_cast<int16_t>(ascent - slot->bitmap_top);
        glyph.advance = static_cast<int16_t>((slot->advance.x + 32) >> 6);
        StoreBitmap(slot->bitmap, format, &glyph);
        m.maxGlyphWidth = std::max<uint16_t>(m.maxGlyphWidth, glyph.width);
        font->glyphs.push_back(std::move(glyph));
        // Kept in step with font->glyphs: the same position in both lists is the same character.
        // Characters skipped above enter neither.
        glyphIndices.push_back(index);
    }

    // Kerning pairs, grouped by their first code as the reader expects.
    if (FT_HAS_KERNING(face.get()) && options.version > 0) {
        // Tries each ordered pair, so the work grows with the square of the glyph count: 300
        // glyphs need 90,000 lookups.
        for (size_t a = 0; a < glyphIndices.size(); ++a) {
            for (size_t b = 0; b < glyphIndices.size(); ++b) {
                FT_Vector delta;
                if (FT_Get_Kerning(face.get(), glyphIndices[a], glyphIndices[b], FT_KERNING_DEFAULT, &delta) != 0)
                    continue;
                const int adjust = static_cast<int>((delta.x + 32) >> 6);
                // Pairs that round to no shift are left out; a delta of -64 gives -1, which draws
                // the two closer by a pixel.
                if (adjust != 0) font->kerning.push_back({font->glyphs[a].code, font->glyphs[b].code, adjust});
            }
        }
    }
    return true;
}

std::u32string DefaultFontCharacters() {
    std::u32string codes;
    auto addRange = [&codes](char32_t first, char32_t last) {
        for (char32_t c = first; c <= last; ++c) codes.push_back(c);
    };
    addRange(0x20, 0x7E);      // ASCII
    addRange(0x3000, 0x303F);  // Japanese punctuation, the ideographic space
    addRange(0x3041, 0x3096);  // hiragana
    addRange(0x309B, 0x30FF);  // sound marks, katakana
    addRange(0xFF01, 0xFF5E);  // full-width forms
    return codes;
}

std::u32string CharactersOfText(const std::string& utf8) {
    // Gathers into a set, so "ba b" with a line break after it comes out as space, a, b.
    std::set<char32_t> unique;
    for (char32_t c : kit::DecodeToCodePoints(utf8, kit::kCodePageUtf8)) {
        if (c < 0x20 || c == 0x7F || c == 0xFEFF) continue;
        if (c >= fontfile::kVariationSelectorFirst && c <= fontfile::kVariationSelectorLast) continue;
        unique.insert(c);
    }
    return std::u32string(unique.begin(), unique.end());
}

}  // namespace tools
