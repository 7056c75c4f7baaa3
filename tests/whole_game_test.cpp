// A whole game in the headless runner, from the title to the end of the
// credits, played by tests/scripts/whole_game.replay, in Japanese as written
// and in English. Its screens are compared with the reference images in
// tests/golden/screens/ (English: tests/golden/screens/en/); with
// PITAPITA_UPDATE_GOLDEN=1 (make golden) the run writes them instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/replay_input.h"
#include "kit/pictures/png_codec.h"
#include "ranking/ranking_format.h"
#include "run_command.h"
#include "scratch_ranking.h"
#include "tests/support/screen_compare.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = PITAPITA_SOURCE_DIR;
const fs::path kScript = kSource / "tests/scripts/whole_game.replay";
const fs::path kGolden = kSource / "tests/golden/screens";

// A channel may differ by this much without counting (rounding in another
// build of a library), and this many pixels of the 2 million may differ
// beyond it: far fewer than any misplaced or recoloured text changes.
constexpr int kChannelTolerance = 4;
constexpr long kPixelsAllowedToDiffer = 400;

struct Capture {
    std::string name;
    long frame;
};

// A line "# capture: NAME" names the frame of the next script line.
std::vector<Capture> CapturesIn(const std::string& script) {
    std::vector<Capture> captures;
    const std::string marker = "\n# capture: ";
    for (size_t at = script.find(marker); at != std::string::npos; at = script.find(marker, at + 1)) {
        ReplayScript before;
        std::string error;
        if (!before.Parse(script.substr(0, at), &error)) ADD_FAILURE() << error;
        const size_t start = at + marker.size();
        captures.push_back({script.substr(start, script.find('\n', start) - start), before.FrameCount()});
    }
    return captures;
}

// The runner in a fresh working folder, playing the whole game script with
// the given options, writing every named capture into the folder.
struct GameRun {
    ScratchRanking folder;
    CommandRun output;
};

void RunWholeGame(const std::vector<Capture>& captures, const std::string& options, GameRun* run) {
    // PITAPITA_REPLAY_RESOURCE names another Resource folder to play from (the
    // browser bundle's, with its fonts cut: make test-web).
    const char* otherResource = std::getenv("PITAPITA_REPLAY_RESOURCE");
    fs::create_directory_symlink(otherResource ? fs::path(otherResource) : kSource / "data/Resource",
                                 run->folder.folder / "Resource");
    fs::copy_file(kSource / "data/rankingdata.txt", run->folder.file);
    // PITAPITA_REPLAY_RUNNER names another build of the runner to play the
    // same game (the wasm one under node: make test-web).
    const char* otherRunner = std::getenv("PITAPITA_REPLAY_RUNNER");
    const std::string runner = otherRunner ? otherRunner : "'" PITAPITA_BINARY_DIR "/pitapita-replay'";
    std::string command = "cd '" + run->folder.folder.string() + "' && " + runner + " --input '" +
                          kScript.string() + "' --frames 5000 " + options;
    for (const Capture& c : captures)
        command += " --capture " + std::to_string(c.frame) + ":" + (run->folder.folder / (c.name + ".png")).string();
    run->output = RunCommand(command + " 2>&1");
}

// language: the runner's --lang, "" for the texts as written.
void PlayWholeGame(const std::string& language, const fs::path& goldenFolder) {
    const std::string script = ScratchRanking::ReadFile(kScript);
    ASSERT_FALSE(script.empty()) << kScript;
    const std::vector<Capture> captures = CapturesIn(script);

    GameRun game;
    RunWholeGame(captures, language.empty() ? "" : "--lang " + language, &game);
    const ScratchRanking& run = game.folder;
    ASSERT_TRUE(game.output.succeeded) << game.output.output;
    EXPECT_NE(game.output.output.find("; the game ended\n"), std::string::npos) << game.output.output;

    const ParsedRanking ranking = ParseRanking(run.Read());
    ASSERT_EQ(ranking.entries.size(), 5u) << run.Read();
    EXPECT_STREQ(ranking.entries[0].name, "Bomber") << run.Read();
    EXPECT_EQ(ranking.entries[0].score, 8) << run.Read();

    const bool update = std::getenv("PITAPITA_UPDATE_GOLDEN") != nullptr;
    const fs::path diffs = fs::path(PITAPITA_BINARY_DIR) / "golden-diff" / language;
    for (const Capture& c : captures) {
        const fs::path actual = run.folder / (c.name + ".png");
        const fs::path golden = goldenFolder / (c.name + ".png");
        if (update) {
            fs::create_directories(goldenFolder);
            fs::copy_file(actual, golden, fs::copy_options::overwrite_existing);
            continue;
        }
        kit::RgbaPicture want, got;
        std::string why;
        ASSERT_TRUE(testscreen::ReadPngFile(actual.string(), &got, &why)) << why;
        if (!testscreen::ReadPngFile(golden.string(), &want, &why)) {
            ADD_FAILURE() << c.name << ": no reference image (" << why << "); make golden writes it";
            continue;
        }
        const testscreen::Difference d = testscreen::Compare(want, got, kChannelTolerance);
        if (!d.sameSize || d.pixels > kPixelsAllowedToDiffer) {
            fs::create_directories(diffs);
            fs::copy_file(actual, diffs / (c.name + ".png"), fs::copy_options::overwrite_existing);
            ADD_FAILURE() << c.name << " (frame " << c.frame << "): "
                          << (d.sameSize ? std::to_string(d.pixels) + " pixels differ" : std::string("the size differs"))
                          << " from the reference; this run's screen is in " << diffs.string()
                          << " (after a deliberate change, make golden rewrites the references)";
        }
    }
}

TEST(WholeGame, PlaysFromTheTitleToTheEndOfTheCreditsAndKeepsTheNewName) { PlayWholeGame("", kGolden); }

// Not under WholeGame: the browser's runner under node (make test-web) plays
// that one, and its catalogues travel with the page instead.
TEST(EnglishGame, PlaysFromTheTitleToTheEndOfTheCreditsInEnglish) { PlayWholeGame("en", kGolden / "en"); }

// Frames that repeat the last one are neither drawn nor presented, and the
// others only in the rows whose drawing changed: the game played with that
// and without it shows the same screen in every frame.
TEST(UnchangedFrames, SkippingThemChangesNoFrameOfTheWholeGame) {
    const std::string script = ScratchRanking::ReadFile(kScript);
    ASSERT_FALSE(script.empty()) << kScript;
    const std::vector<Capture> captures = CapturesIn(script);
    GameRun skipping, drawingAll;
    RunWholeGame(captures, "--frame-hashes hashes.txt", &skipping);
    RunWholeGame(captures, "--frame-hashes hashes.txt --draw-every-frame", &drawingAll);
    ASSERT_TRUE(skipping.output.succeeded) << skipping.output.output;
    ASSERT_TRUE(drawingAll.output.succeeded) << drawingAll.output.output;
    // The still title and the ranking repeat their frames for a while.
    const std::string& said = skipping.output.output;
    const size_t at = said.find(" frames repeated the last one");
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_GT(std::stol(said.substr(said.rfind('\n', at) + 1)), 50) << said;
    EXPECT_NE(("\n" + drawingAll.output.output).find("\n0 frames repeated the last one"), std::string::npos)
        << drawingAll.output.output;
    // In play only the clock's rows change from frame to frame: most frames
    // are drawn and shown in part.
    const size_t partAt = said.find(" frames were drawn in part");
    ASSERT_NE(partAt, std::string::npos) << said;
    EXPECT_GT(std::stol(said.substr(said.rfind('\n', partAt) + 1)), 400) << said;
    EXPECT_NE(("\n" + drawingAll.output.output).find("\n0 frames were drawn in part"), std::string::npos)
        << drawingAll.output.output;

    const std::string hashes = ScratchRanking::ReadFile(skipping.folder.folder / "hashes.txt");
    EXPECT_GT(std::count(hashes.begin(), hashes.end(), '\n'), 1000);
    EXPECT_TRUE(hashes == ScratchRanking::ReadFile(drawingAll.folder.folder / "hashes.txt"))
        << "the frame hashes differ; compare " << skipping.folder.folder << " with " << drawingAll.folder.folder;
    for (const Capture& c : captures) {
        const std::string shown = ScratchRanking::ReadFile(skipping.folder.folder / (c.name + ".png"));
        EXPECT_FALSE(shown.empty()) << c.name;
        EXPECT_TRUE(shown == ScratchRanking::ReadFile(drawingAll.folder.folder / (c.name + ".png"))) << c.name;
    }
}

}  // namespace
