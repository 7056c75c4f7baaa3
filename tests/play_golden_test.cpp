// The play scene's screens against the reference captures in
// tests/golden/play: the headless runner replays each input of runs.txt in
// the data folder, and one screen late in a stage is drawn here directly
// (the runner would need 600 frames to get there). The texts come from the
// system's Japanese font through FreeType, whose anti-aliasing may differ a
// little between builds of it, so up to 0.01% of the screen (207 pixels) may
// differ; anything the game decides (a position, a scale, a blend level, a
// number) changes more. After a deliberate change: look at the new captures,
// then `make play-goldens`.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/draw/backscreen.h"
#include "kit/kit.h"
#include "kit/pictures/png_codec.h"
#include "play/game_main_scene.h"
#include "tests/support/screen_compare.h"
#include "tests/support/scratch_dir.h"

namespace {

const std::string kGolden = std::string(PITAPITA_SOURCE_DIR) + "/tests/golden/play/";
const std::string kRunner = std::string(PITAPITA_BINARY_DIR) + "/pitapita-replay";
constexpr long kPixelsAllowed = 1920L * 1080 / 10000;

struct RunnerRun {  // one line of runs.txt
    std::string input, scene, frames;
    std::vector<std::pair<std::string, std::string>> captures;  // frame, file
};

std::vector<RunnerRun> ReadRuns() {
    std::vector<RunnerRun> runs;
    std::ifstream in(kGolden + "runs.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        RunnerRun run;
        words >> run.input >> run.scene >> run.frames;
        for (std::string c; words >> c;) {
            const size_t colon = c.find(':');
            run.captures.emplace_back(c.substr(0, colon), c.substr(colon + 1));
        }
        runs.push_back(run);
    }
    return runs;
}

::testing::AssertionResult LooksLikeGolden(const kit::RgbaPicture& actual, const std::string& file) {
    kit::RgbaPicture expected;
    std::string why;
    if (!testscreen::ReadPngFile(kGolden + file, &expected, &why)) return ::testing::AssertionFailure() << why;
    const testscreen::Difference d = testscreen::Compare(actual, expected, 0);
    if (!d.sameSize) return ::testing::AssertionFailure() << file << ": the sizes differ";
    const long differing = d.pixels;
    const int worst = d.worst;
    if (differing <= kPixelsAllowed) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << file << ": " << differing << " pixels differ, by up to " << worst;
}

TEST(PlayGolden, CapturesMatchTheReferenceImages) {
    const std::vector<RunnerRun> runs = ReadRuns();
    ASSERT_FALSE(runs.empty()) << "no runs in " << kGolden << "runs.txt";
    const std::string out = testscratch::Dir().string();
    for (const RunnerRun& run : runs) {
        std::string command = "cd '" PITAPITA_SOURCE_DIR "/data' && '" + kRunner + "' --scene " + run.scene +
                              " --input '" + kGolden + run.input + "' --frames " + run.frames;
        for (const auto& [frame, file] : run.captures) command += " --capture " + frame + ":'" + out + "/" + file + "'";
        ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
        for (const auto& [frame, file] : run.captures) {
            kit::RgbaPicture actual, expected;
            std::string why;
            ASSERT_TRUE(testscreen::ReadPngFile(out + "/" + file, &actual, &why)) << why;
            EXPECT_TRUE(LooksLikeGolden(actual, file)) << "the capture is " << out << "/" << file;
        }
    }
}

// Stage 6 with 7 seconds and 12 frames left: the seconds keep their leading
// zero and the gauge has swept most of the clock. Drawn twice, as the first
// frame of a scene takes the default font size the scene before it left.
// With PITAPITA_WRITE_GOLDENS set, the reference is written instead.
TEST(PlayGolden, LateInAStageTheClockShowsTwoDigits) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(PITAPITA_SOURCE_DIR "/data"), 0);
    {
        GameMain play(6);
        play.seconds = 7;
        play.frames = 12;
        for (int i = 0; i < 2; ++i) {
            ClearScreen(nullptr);
            play.Draw();
        }
    }
    ASSERT_EQ(chdir(previous), 0);
    const std::string file = "late_clock.png";
    std::string why;
    if (std::getenv("PITAPITA_WRITE_GOLDENS")) {
        ASSERT_TRUE(kit::WritePngRgb((kGolden + file).c_str(), kit::BackScreenPixels(), kit::kScreenWidth,
                                     kit::kScreenHeight, &why))
            << why;
        return;
    }
    kit::RgbaPicture actual;
    actual.width = kit::kScreenWidth;
    actual.height = kit::kScreenHeight;
    for (int i = 0; i < kit::kScreenWidth * kit::kScreenHeight; ++i) {
        const uint32_t p = kit::BackScreenPixels()[i];
        actual.rgba.insert(actual.rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255});
    }
    const std::string path = testscratch::Path(file);
    kit::WritePngRgb(path.c_str(), kit::BackScreenPixels(), kit::kScreenWidth, kit::kScreenHeight, &why);
    EXPECT_TRUE(LooksLikeGolden(actual, file)) << "the capture is " << path;
}

}  // namespace
