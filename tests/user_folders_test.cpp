// The player's data folder and the first-start copy of the shipped ranking.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "kit/user_folders.h"
#include "tests/support/env_setting.h"
#include "tests/support/scratch_dir.h"

namespace {
namespace fs = std::filesystem;

// Runs the folder lookup and the first copy against real files under scratch paths, with
// environment variables steering the lookup and Slurp reading back what a copy left. Slurp gives
// an empty string for a file it can't open, so a missing copy fails the text comparison.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(UserDataFolder, FollowsXdgDataHomeAndFallsBackToTheHomeFolder) {
    const fs::path root = testscratch::Path("user-folders");
    const std::string xdg = (root / "xdg").string(), home = (root / "home").string();
    struct Case {
        // nullopt and "" are separate cases, and both must end in the home folder.
        std::optional<std::string> xdgDataHome;
        std::string expected;
    } cases[] = {
        {xdg, xdg + "/pitapitabox"},
        {std::nullopt, home + "/.local/share/pitapitabox"},
        {"", home + "/.local/share/pitapitabox"},
        {"relative/data", home + "/.local/share/pitapitabox"},  // not absolute: ignored
    };
    // Set for every case, so the fallback lands under the scratch root and not in the real home.
    EnvSetting homeSetting("HOME", home);
    for (const Case& c : cases) {
        EnvSetting xdgSetting("XDG_DATA_HOME", c.xdgDataHome);
        std::string why;
        EXPECT_EQ(kit::UserDataFolder("pitapitabox", &why), c.expected) << why;
        // The last three cases share one folder, so the later two also cover a folder that already
        // exists.
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
}

TEST(UserDataFolder, AFileInTheWayGivesNoFolder) {
    const fs::path root = testscratch::Path("user-folders-blocked");
    fs::create_directories(root);
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // lookup runs.
    std::ofstream(root / "pitapitabox") << "a file, not a folder";
    EnvSetting xdgSetting("XDG_DATA_HOME", root.string());
    std::string why;
    EXPECT_EQ(kit::UserDataFolder("pitapitabox", &why), "");
    EXPECT_NE(why.find("pitapitabox"), std::string::npos) << why;
}

TEST(CopyIfMissing, CopiesOnceAndNeverOverwritesThePlayersFile) {
    const fs::path root = testscratch::Path("copy-if-missing");
    fs::create_directories(root);
    const std::string shipped = (root / "shipped.txt").string(), mine = (root / "mine.txt").string();
    std::ofstream(shipped) << "shipped";
    std::string why;
    ASSERT_TRUE(kit::CopyIfMissing(shipped, mine, &why)) << why;
    EXPECT_EQ(Slurp(mine), "shipped");
    std::ofstream(mine) << "high scores";
    // Finding the file already there counts as success, though nothing is copied.
    ASSERT_TRUE(kit::CopyIfMissing(shipped, mine, &why)) << why;
    EXPECT_EQ(Slurp(mine), "high scores");
    EXPECT_FALSE(fs::exists(mine + ".part"));
    // A missing source must fail without leaving an empty destination behind.
    EXPECT_FALSE(kit::CopyIfMissing((root / "none.txt").string(), (root / "other.txt").string(), &why));
    EXPECT_FALSE(fs::exists(root / "other.txt"));
}

}  // namespace
