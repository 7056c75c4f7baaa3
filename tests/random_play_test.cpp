// Seeded random play through the whole game in the headless runner: in the
// sanitizer build this is the run that catches a stray read, a leak or a
// handle left behind on the paths no script walks.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "run_command.h"
#include "scratch_ranking.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = PITAPITA_SOURCE_DIR;

// A seed whose 5,000 frames enter every scene, the credits and a name entry
// reached by play included, and start a second game after the credits.
TEST(RandomPlay, EveryScenePlayedAtRandomLeavesNoHandleBehind) {
    ScratchRanking run;
    fs::create_directory_symlink(kSource / "data/Resource", run.folder / "Resource");
    fs::copy_file(kSource / "data/rankingdata.txt", run.file);
    const CommandRun game = RunCommand("cd '" + run.folder.string() + "' && '" PITAPITA_BINARY_DIR
                                       "/pitapita-replay' --random 5 --frames 5000 --preload 2>&1");
    ASSERT_TRUE(game.succeeded) << game.output;
    EXPECT_EQ(game.output.find("runtime error"), std::string::npos) << game.output;
    EXPECT_NE(game.output.find(", every time\n"), std::string::npos) << game.output;
    std::smatch games;
    ASSERT_TRUE(std::regex_search(game.output, games, std::regex(R"(: (\d+) games; scenes entered:(.*))")))
        << game.output;
    EXPECT_GE(std::stoi(games[1]), 2) << game.output;
    for (const char* scene : {"title", "help", "play", "result", "name entry", "ranking", "credits"})
        EXPECT_TRUE(std::regex_search(games[2].str(), std::regex(std::string(" ") + scene + " [1-9]")))
            << scene << " never entered: " << game.output;
}

}  // namespace
