// Our font maker: rasterises characters of a TrueType/OpenType face with
// FreeType into a font description for the font writer.
#pragma once

#include <string>
#include <vector>

#include "tools/font_writer.h"

namespace tools {

struct FontMakeOptions {
    int pixelSize = 0;
    int bitsPerPixel = 4;  // 1, 4 or 8
    int codePage = 932;    // 65535: none given
    uint16_t version = fontfile::kLatestVersion;
};

// The load flags the maker rasterises with, so that a comparison rendering
// can use exactly the same (FreeType's FT_LOAD_* bits).
int FontMakerLoadFlags(int bitsPerPixel);

// Fills *font with every character of codes that the face has (in code
// order); the ones it lacks are listed in *missing. false with a reason when
// the face cannot be used at all.
bool MakeFont(const std::string& facePath, const std::u32string& codes, const FontMakeOptions& options,
              FontDescription* font, std::u32string* missing, std::string* why);

// The characters the maker takes when none are named: printable ASCII,
// Japanese punctuation, hiragana, katakana and full-width forms.
std::u32string DefaultFontCharacters();

// Every character of a UTF-8 text once, in code order, without control
// characters, byte-order marks and variation selectors.
std::u32string CharactersOfText(const std::string& utf8);

}  // namespace tools
