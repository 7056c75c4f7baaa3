// Font handles of the kit: the table behind LoadFontFile and friends, open to
// our tools and tests so they draw and measure with the game's own code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "assets/font.h"

namespace kit {

// At most this many font handles exist at once, the default font's included.
constexpr int kMaxFontHandles = 256;

// The font behind a live font handle, or null.
assets::Font* FontOfHandle(int handle);

// Font handles now live (the default font's -2 is not one).
int LiveFontCount();

// A load of a font file's bytes parsed before (with the same outline), and
// still kept, shares that font: nothing parsed in the frame of the load, the
// same drawing. Kept are the fonts loaded lately, up to this many bytes of
// file; fonts still loaded stay as long as their handles. 0 keeps nothing.
constexpr size_t kDefaultParsedFontBudget = size_t{8} << 20;
void SetParsedFontBudget(size_t bytes);
// How many times a file was parsed, by a load or a preload (the other loads
// shared a font).
size_t FontFilesParsed();
// Parses these files (without outline) into the fonts kept above, now, so the
// scenes that load them later parse nothing in their frame. Missing or
// damaged files are left for the load that needs them to report.
void PreloadFonts(const std::vector<std::string>& paths);

// Lays out text as DrawFontText does (pen origin at x, y) and hands each glyph
// to sink; returns the width as MeasureFontTextF does, or -1 for a handle that
// is not a live font handle.
int LayOutFontText(int handle, std::string_view text, int x, int y, assets::GlyphSink* sink);

}  // namespace kit
