/*
 * Prints the width of each given text as the font's own layout returns it, one line per text in
 * argument order, without painting anything.
 */
#include <cstdint>

#include "tools/asset_commands.h"
#include "tools/command_args.h"
#include "tools/font_command_support.h"

namespace tools {

int RunFontMeasureCommand(const std::vector<std::string>& args, CommandIo& io) {
    ParsedArgs parsed;
    // Needs a font and at least one text; SIZE_MAX leaves the number of texts open.
    if (!ParseCommandArgs(args, {{"--bytes", false}}, 2, SIZE_MAX, "font-measure", &parsed, io.err)) return kExitUsage;
    if (parsed.help) {
        io.out << "usage: pitapita-assets font-measure FILE.dft [--bytes] TEXT...\n"
                  "Prints, one line per TEXT, its width in pixels exactly as the game measures it. TEXT is\n"
                  "UTF-8, converted to the font's code page (932 when it names none); with --bytes it is hex\n"
                  "digits giving the bytes already in that code page.\n";
        return kExitOk;
    }
    std::unique_ptr<assets::Font> font = OpenFontFile("font-measure", parsed.positional[0], io.err);
    if (!font) return kExitFailure;
    // Index 0 is the font file, so the texts start at 1. A text that cannot be converted ends the
    // run, but the widths before it are already printed.
    for (size_t i = 1; i < parsed.positional.size(); ++i) {
        std::string bytes;
        if (!TextInCodePage("font-measure", parsed.positional[i], parsed.Has("--bytes"), font->codePage(), &bytes,
                            io.err))
            return kExitFailure;
        io.out << font->LayOut(bytes, 0, 0, nullptr) << "\n";
    }
    return kExitOk;
}

}  // namespace tools
