// The kit's default font behind SetDefaultFontSize and DrawDefaultText
// (kit.h): a system face rasterised by FreeType, anti-aliased, no outline,
// glyphs cached per size so text drawn every frame costs only painting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

constexpr int kDefaultFontStartSize = 16;

// Draws code points as DrawDefaultText draws a decoded string: (x, y) is the
// top-left of the first line box, whose top is the face's ascender above the
// base line.
void DrawDefaultCodePoints(int x, int y, std::u32string_view text, uint32_t colour);

// While hidden, the text operations of both the default font and the font
// files draw nothing (they still measure): the replay runner's --no-text.
void SetTextHidden(bool hidden);
bool TextHidden();

int DefaultFontSize();
// Pixels from one line's top to the next's at the current size.
int DefaultFontLineHeight();
// How many glyphs have been rasterised since start; drawing cached text adds none.
long DefaultFontRasterCount();
// The family of the face that draws c, empty when no face on the system has it.
std::string DefaultFontFamilyFor(char32_t c);

}  // namespace kit
