// Cuts a font data file down to some of its characters, keeping everything
// else as it is: the metrics, the face name, each kept glyph's record and
// image, the kerning between kept characters. The browser bundle carries the
// game's fonts cut to what the game draws with each.
#pragma once

#include <string>

#include "assets/font_file.h"
#include "tools/font_writer.h"

namespace tools {

// The description of font with only the glyphs whose codes are in keep.
// false with a reason when a kept glyph's image is damaged.
bool CutFont(const assets::FontFile& font, const std::u32string& keep, FontDescription* cut, std::string* why);

}  // namespace tools
