/*
 * Reads the arguments left to right into a freshly reset GameOptions, stopping at the first one
 * that settles the outcome. What comes after that one is not looked at: --help followed by a
 * misspelt option still gives 0, while the misspelt option first gives 2. Text goes only to the
 * two streams passed in, so a caller can collect it.
 */
#include "app/command_line.h"

#include <cstring>

#ifndef PITAPITA_VERSION
// Has to be a string literal: --version joins it to the text around it at compile time.
#define PITAPITA_VERSION "unknown"
#endif

namespace {

constexpr const char* kUsage = "usage: pitapita [--windowed] [--lang=LANG] [--help] [--version]\n";

}  // namespace

int ReadCommandLine(int argc, const char* const* argv, GameOptions* options, std::ostream& out, std::ostream& err) {
    *options = GameOptions{};
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--windowed") == 0) {
            options->windowed = true;
        } else if (std::strncmp(arg, "--lang=", 7) == 0 && arg[7] != '\0') {
            // Seven is the length of "--lang=", so --lang=en leaves "en". A bare --lang= fails the
            // test above and ends as an unknown option.
            options->language = arg + 7;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            out << kUsage
                << "ぴたぴたボックス (PitaPitaBox), a puzzle game: bomb away every coloured block\n"
                   "before the clock runs out.\n\n"
                   "  --windowed  start in a window instead of full screen (Alt+Enter or F11 switch)\n"
                   "  --lang=LANG the texts in this language, ja or en (else the desktop's language)\n"
                   "  --help      show this help and exit\n"
                   "  --version   show the version and exit\n\n"
                   "The ranking is kept in $XDG_DATA_HOME/pitapitabox/rankingdata.txt\n"
                   "(~/.local/share/pitapitabox/ by default).\n";
            return 0;
        } else if (std::strcmp(arg, "--version") == 0) {
            out << "pitapita " PITAPITA_VERSION "\n";
            return 0;
        } else {
            err << "pitapita: " << (arg[0] == '-' ? "unknown option" : "unexpected argument") << " '" << arg
                << "'\n"
                << kUsage;
            return 2;
        }
    }
    return -1;
}
