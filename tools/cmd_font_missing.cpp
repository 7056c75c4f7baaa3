// Which characters of texts a font data file cannot draw: the build's check
// that every translation fits the font that draws it.
#include <cstdio>

#include "kit/text/text_codec.h"
#include "tools/asset_commands.h"
#include "tools/command_args.h"
#include "tools/font_command_support.h"

namespace tools {

// Runs through every text even after one has failed, so a single run reports all of them. The exit
// code for an undrawable text is the same as for a font that cannot be opened.
int RunFontMissingCommand(const std::vector<std::string>& args, CommandIo& io) {
    ParsedArgs parsed;
    // At least two arguments, the font and one text, with no upper limit.
    if (!ParseCommandArgs(args, {}, 2, SIZE_MAX, "font-missing", &parsed, io.err)) return kExitUsage;
    if (parsed.help) {
        io.out << "usage: pitapita-assets font-missing FILE.dft TEXT...\n"
                  "Prints each TEXT (UTF-8) that the font cannot draw whole, with the characters it has no\n"
                  "glyph for or that its code page cannot hold; fails when there is one.\n";
        return kExitOk;
    }
    std::unique_ptr<assets::Font> font = OpenFontFile("font-missing", parsed.positional[0], io.err);
    if (!font) return kExitFailure;
    bool allDrawn = true;
    for (size_t i = 1; i < parsed.positional.size(); ++i) {
        const std::string& text = parsed.positional[i];
        std::string bytes;
        // A text the code page cannot hold has no bytes to decode, so it is reported whole and its
        // glyphs are not looked up.
        if (!kit::EncodeFromUtf8(text, font->codePage(), &bytes)) {
            io.out << "\"" << text << "\": not in the font's code page " << font->codePage() << "\n";
            allDrawn = false;
            continue;
        }
        std::string missing;
        for (const assets::TextChar& c : font->Decode(bytes)) {
            // A line break needs no glyph.
            if (c.code == '\n' || font->file().Find(c.code)) continue;
            char code[16];
            // Gives " U+3042" for 0x3042. Eight hex digits, the longest case, take 12 bytes with
            // the terminator. A character missing twice is listed twice.
            std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(c.code));
            missing += code;
        }
        if (!missing.empty()) {
            io.out << "\"" << text << "\": no glyph for" << missing << "\n";
            allDrawn = false;
        }
    }
    return allDrawn ? kExitOk : kExitFailure;
}

}  // namespace tools
