#include "kit/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "kit/backend.h"
#include "kit/log.h"

namespace kit {
namespace fs = std::filesystem;

std::string UserDataFolder(const std::string& game, std::string* why) {
    if (std::string fixed = backend::FixedPlayerFolder(); !fixed.empty()) return fixed;
    fs::path base;
    // The XDG rule: a relative value is invalid and is ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') {
            const passwd* user = getpwuid(getuid());
            home = user ? user->pw_dir : nullptr;
        }
        if (!home || home[0] != '/') {
            *why = "no home folder";
            return "";
        }
        base = fs::path(home) / ".local" / "share";
    }
    const fs::path folder = base / game;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder)) {
        *why = "cannot make " + folder.string() + ": " + (error ? error.message() : "not a folder");
        return "";
    }
    return folder.string();
}

namespace {
bool HoldsData(const fs::path& folder) {
    std::error_code error;
    return fs::is_directory(folder / "Resource", error) || fs::is_regular_file(folder / "Resource.resource", error);
}
}  // namespace

bool EnterDataFolder(const std::string& dataFromProgram) {
    if (std::string placed = backend::PlacedDataFolder(); !placed.empty() && chdir(placed.c_str()) != 0) return false;
    if (HoldsData(".")) return true;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return false;
    const fs::path folder = (program.parent_path() / dataFromProgram).lexically_normal();
    if (!HoldsData(folder) || chdir(folder.c_str()) != 0) return false;
    Log("game data from %s", folder.c_str());
    return true;
}

bool CopyIfMissing(const std::string& from, const std::string& to, std::string* why) {
    std::error_code error;
    if (fs::exists(to, error)) return true;
    // Copied beside and linked into place, so a half copy is never taken for
    // the file, and a file another copy of the game made meanwhile is kept.
    const std::string part = to + ".part";
    if (!fs::copy_file(from, part, fs::copy_options::overwrite_existing, error)) {
        *why = "cannot copy " + from + " to " + part + ": " + error.message();
        return false;
    }
    fs::create_hard_link(part, to, error);
    // Where files cannot be linked (a browser page's), moved into place:
    // only a copy made meanwhile could then be replaced.
    if (error && !fs::exists(to)) {
        error.clear();
        fs::rename(part, to, error);
    }
    const bool placed = !error || fs::exists(to);
    if (!placed) *why = "cannot place " + to + ": " + error.message();
    fs::remove(part, error);
    return placed;
}

}  // namespace kit
