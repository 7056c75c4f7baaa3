// The game's command line: what it answers, and that answering never starts the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "tests/run_command.h"
#include "tests/support/scratch_dir.h"

namespace {

struct Case {
    std::vector<const char*> args;
    int status;  // -1: the game starts
    bool windowed;    // looked at only when the game starts
    const char* out;  // a piece of what goes to stdout, "" for nothing
    const char* err;  // a piece of what goes to stderr, "" for nothing
};

TEST(CommandLine, AnswersHelpAndVersionAndRefusesWhatItDoesNotTake) {
    const Case cases[] = {
        {{}, -1, false, "", ""},
        {{"--windowed"}, -1, true, "", ""},
        {{"--windowed", "--windowed"}, -1, true, "", ""},
        {{"--help"}, 0, false, "usage: pitapita [--windowed] [--lang=LANG] [--help] [--version]", ""},
        {{"-h"}, 0, false, "--windowed  start in a window", ""},
        {{"--windowed", "--help"}, 0, false, "usage: pitapita", ""},
        {{"--version"}, 0, false, "pitapita " PITAPITA_VERSION "\n", ""},
        {{"--fullscreen"}, 2, false, "", "pitapita: unknown option '--fullscreen'\nusage: pitapita"},
        {{"--help=all"}, 2, false, "", "unknown option '--help=all'"},
        {{"-"}, 2, false, "", "unknown option '-'"},
        {{"rankingdata.txt"}, 2, false, "", "unexpected argument 'rankingdata.txt'"},
        {{""}, 2, false, "", "unexpected argument ''"},
        // The first word it cannot take ends the reading, even before --help.
        {{"--bogus", "--help"}, 2, false, "", "unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"pitapita"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string shown;
        for (const char* a : c.args) shown += std::string(" '") + a + "'";
        GameOptions options;
        options.windowed = !c.windowed;  // every reading starts from the defaults
        std::ostringstream out, err;
        EXPECT_EQ(ReadCommandLine(static_cast<int>(argv.size()), argv.data(), &options, out, err), c.status) << shown;
        if (c.status == -1) {
            EXPECT_EQ(options.windowed, c.windowed) << shown;
        }
        if (*c.out) {
            EXPECT_NE(out.str().find(c.out), std::string::npos) << shown << ": " << out.str();
        } else {
            EXPECT_EQ(out.str(), "") << shown;
        }
        if (*c.err) {
            EXPECT_NE(err.str().find(c.err), std::string::npos) << shown << ": " << err.str();
        } else {
            EXPECT_EQ(err.str(), "") << shown;
        }
    }
}

TEST(CommandLine, LangNamesTheTextsLanguage) {
    const struct {
        std::vector<const char*> args;
        int status;
        const char* language;
    } cases[] = {
        {{}, -1, ""},
        {{"--lang=en"}, -1, "en"},
        {{"--lang=ja", "--windowed", "--lang=en_GB"}, -1, "en_GB"},  // the last one counts
        {{"--lang=zz"}, -1, "zz"},  // no texts in it: the game starts in Japanese
        {{"--lang="}, 2, ""},
        {{"--lang", "en"}, 2, ""},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"pitapita"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        GameOptions options;
        std::ostringstream out, err;
        EXPECT_EQ(ReadCommandLine(static_cast<int>(argv.size()), argv.data(), &options, out, err), c.status)
            << c.args.size();
        if (c.status == -1) {
            EXPECT_EQ(options.language, c.language);
        }
    }
}

// The program itself: it answers at once, with no window and no ranking made.
TEST(CommandLine, TheGameAnswersWithoutStarting) {
    namespace fs = std::filesystem;
    const fs::path xdg = testscratch::Path("command-line-xdg");
    fs::create_directories(xdg);
    const struct {
        const char* args;
        int status;
        const char* output;
    } runs[] = {
        {"--help", 0, "usage: pitapita"},
        {"--version", 0, "pitapita " PITAPITA_VERSION},
        {"--no-such-option", 2, "unknown option '--no-such-option'"},
    };
    for (const auto& run : runs) {
        // No display: a game that started anyway would fail or hang instead of answering.
        const CommandRun game = RunCommand("cd " PITAPITA_SOURCE_DIR "/data && env -u DISPLAY -u WAYLAND_DISPLAY "
                                           "XDG_DATA_HOME='" + xdg.string() + "' timeout 20 " PITAPITA_BINARY_DIR
                                           "/pitapita " + run.args + " 2>&1; echo \"status $?\"");
        EXPECT_NE(game.output.find(run.output), std::string::npos) << run.args << ": " << game.output;
        EXPECT_NE(game.output.find("status " + std::to_string(run.status) + "\n"), std::string::npos)
            << run.args << ": " << game.output;
        EXPECT_FALSE(fs::exists(xdg / "pitapitabox")) << run.args << " made the ranking folder";
    }
}

}  // namespace
