/*
 * Loads a font file and prints its facts, either as aligned text or as one JSON object. Both forms
 * run over the same facts array, so a row added there appears in each. Values come from three
 * places: the file object, its metrics and the line box of the loaded font, whose cell height can
 * differ from the one stored in the file.
 */
#include <iomanip>
#include <sstream>

#include "tools/asset_commands.h"
#include "tools/command_args.h"
#include "tools/font_command_support.h"

namespace tools {
namespace {

// Quotes, backslashes and control characters below 0x20 are escaped; other bytes pass unchanged,
// so multi-byte UTF-8 stays intact.
std::string JsonString(const std::string& utf8) {
    std::ostringstream out;
    out << '"';
    // Unsigned, because with a signed char the bytes from 0x80 up would be negative and fall into
    // the control branch.
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out << '\\' << static_cast<char>(c);
        } else if (c < 0x20) {
            // A tab, value 9, comes out with the four digits 0009. The cast to int makes the
            // stream print a number instead of the character.
            out << "\\u" << std::hex << std::setw(4) << std::setfill('0') << static_cast<int>(c) << std::dec;
        } else {
            out << static_cast<char>(c);
        }
    }
    out << '"';
    return out.str();
}

const char* FormatName(fontfile::ImageFormat f) {
    switch (f) {
        case fontfile::ImageFormat::OneBit: return "1 bit per pixel";
        case fontfile::ImageFormat::FourBit: return "4 bits per pixel";
        case fontfile::ImageFormat::EightBit: return "8 bits per pixel";
    }
    // Reached only for a value outside the three named formats.
    return "?";
}

}  // namespace

int RunFontInfoCommand(const std::vector<std::string>& args, CommandIo& io) {
    ParsedArgs parsed;
    if (!ParseCommandArgs(args, {{"--json", false}}, 1, 1, "font-info", &parsed, io.err)) return kExitUsage;
    if (parsed.help) {
        io.out << "usage: pitapita-assets font-info FILE.dft [--json]\n"
                  "Prints a font data file's header and metrics as the game loads it (cellHeight and\n"
                  "maxGlyphWidth as fixed at loading); --json prints the same facts as one JSON object.\n";
        return kExitOk;
    }
    const std::string& path = parsed.positional[0];
    std::unique_ptr<assets::Font> font = OpenFontFile("font-info", path, io.err);
    if (!font) return kExitFailure;
    const assets::FontFile& f = font->file();
    const assets::FontMetrics& m = f.metrics();
    const assets::FontLineBox& box = font->lineBox();
    const struct {
        const char* name;
        long long value;
    } facts[] = {
        {"version", f.version()},
        {"size", m.size},
        {"cellHeight", box.cellHeight},
        {"extraHeight", box.extraHeight},
        {"lineHeight", box.lineHeight},
        {"ascent", m.ascent},
        {"maxGlyphWidth", box.maxGlyphWidth},
        {"glyphCount", f.glyphCount()},
        {"wideGlyphCount", f.wideGlyphCount()},
        {"kerningPairCount", m.kerningPairCount},
        {"imageFormat", static_cast<int>(f.imageFormat())},
        {"codePage", m.codePage},
        {"thickness", m.thickness},
        {"italic", m.italic},
        {"charSet", m.charSet},
        {"fileSize", static_cast<long long>(f.fileSize())},
        {"infoBlockSize", static_cast<long long>(f.infoBlockSize())},
        {"imageDataOffset", f.imageDataOffset()},
        {"imageDataSize", static_cast<long long>(f.fileSize() - f.imageDataOffset())},
        {"maxGlyphImageBytes", f.maxGlyphImageBytes()},
        {"glyphCacheCellSide", box.cacheCellSide},
        {"badGlyphCount", f.badGlyphCount()},
    };
    if (parsed.Has("--json")) {
        io.out << "{\"file\": " << JsonString(path) << ", \"faceName\": " << JsonString(f.faceName());
        // A comma can lead each fact because two strings have been written before the loop.
        for (const auto& fact : facts) io.out << ", \"" << fact.name << "\": " << fact.value;
        io.out << "}\n";
        return kExitOk;
    }
    // The left alignment lasts for the rest of the output, while setw covers one item and is
    // repeated for each name.
    io.out << std::left << std::setw(20) << "file"
           << " " << path << "\n"
           << std::setw(20) << "faceName"
           << " " << f.faceName() << "\n";
    for (const auto& fact : facts) {
        io.out << std::setw(20) << fact.name << " " << fact.value;
        const std::string name = fact.name;
        // The row shows the loaded value; the file's own is added only when the two differ.
        if (name == "cellHeight" && box.cellHeight != m.cellHeight)
            io.out << " (as fixed at loading; " << m.cellHeight << " in the file)";
        if (name == "imageFormat") io.out << " (" << FormatName(f.imageFormat()) << ")";
        if (name == "codePage" && m.codePage == fontfile::kNoCodePage)
            io.out << " (none given: strings are read as " << font->codePage() << ")";
        io.out << "\n";
    }
    return kExitOk;
}

}  // namespace tools
