// The game's command line: the few options it takes, and the answers to
// --help and --version, as a Linux program gives them.
#pragma once

#include <ostream>
#include <string>

struct GameOptions {
    bool windowed = false;
    std::string language;  // --lang=LANG; empty: the desktop's language
};

// Reads argv into options. Returns -1 when the game should start, otherwise
// the exit status: 0 after --help or --version (written to out), 2 after an
// argument the game does not take (a usage line on err).
int ReadCommandLine(int argc, const char* const* argv, GameOptions* options, std::ostream& out, std::ostream& err);
