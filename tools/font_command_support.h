// What the font subcommands share: opening a font file as the game does and
// turning command-line text into bytes of the font's code page.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "assets/font.h"

namespace tools {

// Reads and parses a font data file; null after a message on err.
std::unique_ptr<assets::Font> OpenFontFile(const char* command, const std::string& path, std::ostream& err);

// UTF-8 text converted to the code page, or with hex, the bytes spelled out
// in hex digits (spaces allowed); false after a message on err.
bool TextInCodePage(const char* command, const std::string& text, bool hex, int codePage, std::string* bytes,
                    std::ostream& err);

}  // namespace tools
