// The language the game's texts are shown in, chosen once at start-up.
#pragma once

#include <string>

// requested: the --lang option's value, or null to follow the player's
// settings (the locale variables, or the browser's languages). A language
// without a catalogue, like the C locale, leaves the texts as written. The
// catalogues lie beside the program or at cataloguesFromProgram (relative to
// its folder). Returns the language in use, "" for the texts as written.
std::string ChoosePlayerLanguage(const char* requested, const std::string& cataloguesFromProgram = "");
