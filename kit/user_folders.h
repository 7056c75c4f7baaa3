// Where a game installed on Linux keeps its files: its data beside the
// program in the install tree (read only), and what it writes in the
// player's own data folder.
#pragma once

#include <string>

namespace kit {

// The player's folder for this game's files, $XDG_DATA_HOME/<game> (or
// ~/.local/share/<game> when XDG_DATA_HOME is unset or not absolute),
// created if missing; where the platform fixes the folder (a browser page's
// lasting store), that one. Empty, with *why saying so, when there is no home to
// put it in or it cannot be made.
std::string UserDataFolder(const std::string& game, std::string* why);

// Moves the working directory to the folder holding the game's data: the
// one the platform placed it in (a browser page's), else the current one
// when it holds it (a Resource folder or archive), else the one at
// dataFromProgram, a path relative to the program's own folder. False when
// none has it.
bool EnterDataFolder(const std::string& dataFromProgram);

// Copies from to to when to does not exist yet; false when it could not.
bool CopyIfMissing(const std::string& from, const std::string& to, std::string* why);

}  // namespace kit
