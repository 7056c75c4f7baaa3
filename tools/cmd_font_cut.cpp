/*
 * Cuts a font file down to the characters found in a text file. The steps run in a line, each
 * needing the one before: read the text and the font, parse the font, cut it to the wanted
 * characters, then serialize and write the result. The first failure prints its reason and ends
 * the command, so the output is written only from a complete cut.
 */
#include "assets/font_file.h"
#include "tools/asset_commands.h"
#include "tools/command_args.h"
#include "tools/file_io.h"
#include "tools/font_cut.h"
#include "tools/font_maker.h"
#include "tools/font_writer.h"

namespace tools {

int RunFontCutCommand(const std::vector<std::string>& args, CommandIo& io) {
    ParsedArgs parsed;
    // Exactly two positional arguments: the input font, then the output.
    if (!ParseCommandArgs(args, {{"--chars", true}}, 2, 2, "font-cut", &parsed, io.err)) return kExitUsage;
    // Tested before --chars is required, so that help can be shown without it.
    if (parsed.help) {
        io.out << "usage: pitapita-assets font-cut IN.dft OUT.dft --chars FILE\n"
                  "Writes a font data file holding only IN's glyphs for the characters of FILE (UTF-8\n"
                  "text), with IN's metrics, face name, glyph records and images, and the kerning\n"
                  "between kept characters. Characters IN lacks are listed and left out.\n";
        return kExitOk;
    }
    if (!parsed.Has("--chars")) {
        io.err << "pitapita-assets font-cut: --chars FILE names the characters to keep\n";
        return kExitUsage;
    }
    std::string why;
    std::vector<uint8_t> text, bytes;
    if (!ReadWholeFile(parsed.Get("--chars", ""), &text, &why)) {
        io.err << "pitapita-assets font-cut: " << parsed.Get("--chars", "") << ": " << why << "\n";
        return kExitFailure;
    }
    if (!ReadWholeFile(parsed.positional[0], &bytes, &why)) {
        io.err << "pitapita-assets font-cut: " << parsed.positional[0] << ": " << why << "\n";
        return kExitFailure;
    }
    assets::FontLoadStatus status;
    // The bytes are moved into the parser, so the vector must not be used after this.
    std::unique_ptr<assets::FontFile> font = assets::FontFile::Parse(std::move(bytes), &status, &why);
    // A file with entries left out would lose more than asked for: refused.
    if (!font || font->badGlyphCount() > 0) {
        io.err << "pitapita-assets font-cut: " << parsed.positional[0] << ": "
               << (why.empty() ? "not a font data file" : why) << "\n";
        return kExitFailure;
    }
    const std::u32string keep = CharactersOfText(std::string(text.begin(), text.end()));
    FontDescription cut;
    if (!CutFont(*font, keep, &cut, &why)) {
        io.err << "pitapita-assets font-cut: " << parsed.positional[0] << ": " << why << "\n";
        return kExitFailure;
    }
    // Lacking characters only bring a message; the font is still written and the exit code stays
    // 0. With 100 characters wanted and 97 glyphs cut, it reports 3 lacking.
    if (cut.glyphs.size() < keep.size())
        io.err << "pitapita-assets font-cut: " << parsed.positional[0] << " lacks " << keep.size() - cut.glyphs.size()
               << " of the " << keep.size() << " characters\n";
    const std::vector<uint8_t> file = WriteFontFile(cut, FontWriteOptions{});
    if (!WriteWholeFile(parsed.positional[1], file.data(), file.size(), &why)) {
        io.err << "pitapita-assets font-cut: " << parsed.positional[1] << ": " << why << "\n";
        return kExitFailure;
    }
    // The second number is the input font's glyph count, not the number of characters asked for.
    io.out << parsed.positional[1] << ": " << cut.glyphs.size() << " of " << font->glyphCount() << " glyphs, "
           << file.size() << " bytes\n";
    return kExitOk;
}

}  // namespace tools
