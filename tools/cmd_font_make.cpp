/*
 * Turns a font face into a font data file in three stages: check the options, rasterise with
 * MakeFont, then serialise with WriteFontFile. Option errors return kExitUsage before any input is
 * read, while failures to read, rasterise or write return kExitFailure. Characters the face lacks
 * come back from MakeFont in a separate list and give a warning, not an error. The output file is
 * written last, so a run that fails earlier leaves an existing one alone.
 */
#include <cstdlib>
#include <iomanip>

#include "kit/text/text_codec.h"
#include "tools/asset_commands.h"
#include "tools/command_args.h"
#include "tools/file_io.h"
#include "tools/font_maker.h"
#include "tools/font_writer.h"

namespace tools {
namespace {

// Accepts text only when the whole of it is a decimal number within low..high; on failure *value
// keeps its old contents. strtol stops at the first character it cannot use, so "12px" leaves end
// on the 'p' and is refused. A number too big for long comes back as LONG_MAX or LONG_MIN, which
// the range check refuses for the limits used here.
bool ParseNumber(const std::string& text, long low, long high, int* value) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < low || v > high) return false;
    *value = static_cast<int>(v);
    return true;
}

}  // namespace

int RunFontMakeCommand(const std::vector<std::string>& args, CommandIo& io) {
    ParsedArgs parsed;
    if (!ParseCommandArgs(args,
                          {{"--size", true},
                           {"--chars", true},
                           {"--format", true},
                           {"--no-pack", false},
                           {"--code-page", true},
                           {"--version", true}},
                          2, 2, "font-make", &parsed, io.err))
        return kExitUsage;
    // Must come before parsed.positional is indexed, as the parser skips its count check for
    // --help.
    if (parsed.help) {
        io.out << "usage: pitapita-assets font-make FACE.ttf|otf OUT.dft --size PX [--chars FILE] [--format 1|4|8]\n"
                  "                                 [--no-pack] [--code-page N] [--version 0|1]\n"
                  "Rasterises characters of a face with FreeType at PX pixels into a font data file.\n"
                  "  --chars FILE      the characters to hold, as UTF-8 text (default: ASCII, kana,\n"
                  "                    Japanese punctuation and full-width forms)\n"
                  "  --format 1|4|8    bits per pixel of the glyph images (default 4; 4 and 8 anti-aliased)\n"
                  "  --no-pack         store glyph images as they are (default: packed where smaller)\n"
                  "  --code-page N     the code page of strings drawn with the font (default 932;\n"
                  "                    65535 names none, which the game reads as 932)\n"
                  "  --version 0|1     the file version (default 1; version 0 has no kerning)\n";
        return kExitOk;
    }
    FontMakeOptions options;
    int version = fontfile::kLatestVersion;
    if (!parsed.Has("--size") || !ParseNumber(parsed.Get("--size", ""), 1, 1000, &options.pixelSize)) {
        io.err << "pitapita-assets font-make: --size takes 1 to 1000 pixels\n";
        return kExitUsage;
    }
    // The range alone would let 2, 3, 5, 6 and 7 through, so the three depths are tested one by
    // one after it.
    if (!ParseNumber(parsed.Get("--format", "4"), 1, 8, &options.bitsPerPixel) ||
        (options.bitsPerPixel != 1 && options.bitsPerPixel != 4 && options.bitsPerPixel != 8)) {
        io.err << "pitapita-assets font-make: --format takes 1, 4 or 8\n";
        return kExitUsage;
    }
    // kNoCodePage is let through before the lookup, since it names no code page and needs no
    // converter.
    if (!ParseNumber(parsed.Get("--code-page", "932"), 0, 65535, &options.codePage) ||
        (options.codePage != fontfile::kNoCodePage && !kit::IconvNameOfCodePage(options.codePage))) {
        io.err << "pitapita-assets font-make: --code-page takes a code page this system converts (932, 65001, ...)"
                  " or 65535\n";
        return kExitUsage;
    }
    if (!ParseNumber(parsed.Get("--version", "1"), 0, 1, &version)) {
        io.err << "pitapita-assets font-make: --version takes 0 or 1\n";
        return kExitUsage;
    }
    options.version = static_cast<uint16_t>(version);
    FontWriteOptions writeOptions;
    writeOptions.packGlyphs = !parsed.Has("--no-pack");

    std::u32string codes = DefaultFontCharacters();
    std::string why;
    // A --chars file replaces the default set; it does not add to it.
    if (parsed.Has("--chars")) {
        std::vector<uint8_t> text;
        if (!ReadWholeFile(parsed.Get("--chars", ""), &text, &why)) {
            io.err << "pitapita-assets font-make: " << parsed.Get("--chars", "") << ": " << why << "\n";
            return kExitFailure;
        }
        codes = CharactersOfText(std::string(text.begin(), text.end()));
    }
    FontDescription font;
    std::u32string missing;
    if (!MakeFont(parsed.positional[0], codes, options, &font, &missing, &why)) {
        io.err << "pitapita-assets font-make: " << why << "\n";
        return kExitFailure;
    }
    // Missing characters are only reported: the font is still written and the command can still
    // succeed.
    if (!missing.empty()) {
        io.err << "pitapita-assets font-make: the face has no glyph for " << missing.size() << " characters:";
        // The stream goes back to decimal after each code, so later numbers on it do not come out
        // in hex.
        for (char32_t c : missing)
            io.err << " U+" << std::hex << std::uppercase << static_cast<uint32_t>(c) << std::dec;
        io.err << "\n";
    }
    FontWriteStats stats;
    const std::vector<uint8_t> file = WriteFontFile(font, writeOptions, &stats);
    if (!WriteWholeFile(parsed.positional[1], file.data(), file.size(), &why)) {
        io.err << "pitapita-assets font-make: " << parsed.positional[1] << ": " << why << "\n";
        return kExitFailure;
    }
    // Version 0 shows 0 kerning pairs whatever font.kerning holds, because that version has none.
    io.out << parsed.positional[1] << ": " << font.glyphs.size() << " glyphs, "
           << (font.version > 0 ? font.kerning.size() : 0) << " kerning pairs, " << options.bitsPerPixel
           << " bits per pixel; info block " << stats.infoBytes << " -> " << stats.infoPackedBytes << " bytes, images "
           << stats.imageBytes << " -> " << stats.imagePackedBytes << " bytes (" << stats.packedGlyphs << " packed); "
           << file.size() << " bytes\n";
    return kExitOk;
}

}  // namespace tools
