// The headless runner: its input script and a short run of the real program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/replay_input.h"
#include "app/replay_scenes.h"
#include "kit/pictures/png_codec.h"
#include "tests/support/png_maker.h"

namespace {

// A script line gives the buttons as hex digits, with or without 0x, then stick x and y, then
// pointer x and y or two dashes. A count and a star in front repeat the line. The input also
// covers a blank line, a trailing comment, a Windows line ending and a last line with no line end.
TEST(ReplayScript, ReadsFramesRepeatsCommentsAndThePointer) {
    ReplayScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("# title screen\n"
                             "1000 0 0 - -\n"
                             "\n"
                             "3* 0x0001 -32768 32767 960 540   # up, stick hard left and up\n"
                             "2*0 +5 -7 -3 2000\r\n"
                             "F00F 0 0 - -",
                             &error))
        << error;
    // 1 + 3 + 2 + 1 frames; the comment line and the blank line add none.
    EXPECT_EQ(script.FrameCount(), 7);
    struct Expect {
        long frame;
        uint16_t buttons;
        int16_t x, y;
        bool moves;
        int px, py;
    } expected[] = {
        {0, 0x1000, 0, 0, false, 0, 0},     {1, 0x0001, -32768, 32767, true, 960, 540},
        {3, 0x0001, -32768, 32767, true, 960, 540}, {4, 0, 5, -7, true, -3, 2000},
        {5, 0, 5, -7, true, -3, 2000},      {6, 0xF00F, 0, 0, false, 0, 0},
        {500, 0xF00F, 0, 0, false, 0, 0},  // after the last line the last line holds
    };
    for (const Expect& e : expected) {
        const ReplayFrame& f = script.Frame(e.frame);
        EXPECT_EQ(f.buttons, e.buttons) << e.frame;
        EXPECT_EQ(f.stickX, e.x) << e.frame;
        EXPECT_EQ(f.stickY, e.y) << e.frame;
        EXPECT_EQ(f.movesPointer, e.moves) << e.frame;
        // The pointer position has a meaning only when the line moves the pointer, so the zeros in
        // the other rows are not compared.
        if (e.moves) {
            EXPECT_EQ(f.pointerX, e.px) << e.frame;
            EXPECT_EQ(f.pointerY, e.py) << e.frame;
        }
    }
    // 0xF00F has its lowest four and its highest four bits set, so entries 0 to 3 and 12 to 15 of
    // the record must be 1 and the eight between them 0.
    PadRecord record = script.Frame(6).ToPadRecord();
    const uint8_t bits[16] = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(record.buttons[i], bits[i]) << i;
}

TEST(ReplayScript, EmptyScriptIsIdle) {
    ReplayScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("# nothing\n\n", &error));
    EXPECT_EQ(script.FrameCount(), 0);
    // With no last line to hold, a frame past the end must still be readable and leave the pad and
    // the pointer alone.
    EXPECT_EQ(script.Frame(10).buttons, 0);
    EXPECT_FALSE(script.Frame(10).movesPointer);
}

TEST(ReplayScript, BadLinesAreReportedWithTheirNumber) {
    struct Case {
        const char* text;
        const char* lineMark;
    } cases[] = {
        {"0 0 0 - -\n0 0 0 -\n", "line 2:"},
        {"G 0 0 - -", "line 1:"},
        {"10000 0 0 - -", "line 1:"},
        {"-1 0 0 - -", "line 1:"},
        {"0 40000 0 - -", "line 1:"},
        {"0 0 0 5 -", "line 1:"},
        {"0 0 0 - - 7", "line 1:"},
        {"\n\n0* 0 0 0 - -", "line 3:"},
        {"x* 0 0 0 - -", "line 1:"},
        {"999999999999999* 0 0 0 - -", "line 1:"},
        {"0 1.5 0 - -", "line 1:"},
        {"0 0 0 -2147483648 0", "line 1:"},  // would overflow the hand's arithmetic
        {"0 0 0 0 2147483647", "line 1:"},
        {"0 0 0 100001 0", "line 1:"},
    };
    // Script and error are new for each case, so neither a message nor frames from an earlier case
    // can satisfy the checks.
    for (const Case& c : cases) {
        ReplayScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, &error)) << c.text;
        // rfind with position 0 can match only at the very start, so the message has to begin with
        // the line number.
        EXPECT_EQ(error.rfind(c.lineMark, 0), 0u) << c.text << " -> " << error;
        EXPECT_EQ(script.FrameCount(), 0);
    }
}

TEST(SceneFactory, KnowsTheStartSceneAndExplainsUnknownNames) {
    std::string error;
    EXPECT_TRUE(IsSceneName("start", &error));
    EXPECT_FALSE(IsSceneName("start:3", &error));
    EXPECT_FALSE(IsSceneName("nowhere", &error));
    // The message left by the last refused name has to quote that name.
    EXPECT_NE(error.find("nowhere"), std::string::npos);
    EXPECT_EQ(MakeSceneByName("nowhere", &error), nullptr);
}

struct RunResult {
    // -1 when the shell could not be started or did not exit normally, for example after a signal.
    int exitCode;
    std::string output;
};

// Runs the program from the build folder, since it is called by a relative path.
// PITAPITA_BINARY_DIR must be a string literal because it is joined to its neighbours at compile
// time. Standard error is merged into the output, so tests find error messages there too.
RunResult RunReplay(const std::string& arguments) {
    std::string command = "cd " PITAPITA_BINARY_DIR " && ./pitapita-replay " + arguments + " 2>&1";
    RunResult result{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    // pclose returns a wait status, not the exit code; WEXITSTATUS has a meaning only when
    // WIFEXITED holds.
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(ReplayProgram, ShortHeadlessRunWritesAFullSizePng) {
    std::string capture = testpng::WriteTemp("capture.png", {});
    // Only the path is wanted. With the file gone, finding it after the run shows that the run
    // wrote it.
    std::remove(capture.c_str());
    // The script is the single line "2* 0 0 0 - -", two idle frames. The first run asks for five,
    // so it goes on past the script's end.
    std::string script = testpng::WriteTemp("script.txt", {'2', '*', ' ', '0', ' ', '0', ' ', '0', ' ', '-', ' ', '-', '\n'});
    RunResult run = RunReplay("--input " + script + " --frames 5 --capture 4:" + capture + " --bench");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("median"), std::string::npos) << run.output;
    EXPECT_TRUE(run.output.ends_with("ran 5 frames; frame limit reached\n")) << run.output;
    FILE* f = std::fopen(capture.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    kit::RgbaPicture picture;
    std::string why;
    // Decoding the whole file shows that the capture is a complete picture and not merely a file
    // of that name.
    ASSERT_TRUE(kit::DecodePng(bytes.data(), bytes.size(), &picture, &why)) << why;
    EXPECT_EQ(picture.width, 1920);
    EXPECT_EQ(picture.height, 1080);
    // Without --frames the script's length decides.
    run = RunReplay("--input " + script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.ends_with("ran 2 frames; frame limit reached\n")) << run.output;
}

TEST(ReplayProgram, MistakesExitNonZeroWithAMessage) {
    // In order: no arguments at all, an option without its value, a frame count that is no number,
    // a capture without a path, an unknown option, an unknown scene, a script that does not exist,
    // and a capture of frame 7 in a run of only 2.
    for (const char* arguments : {"", "--frames", "--frames ten", "--frames 3 --capture 2", "--frames 3 --bogus",
                                  "--frames 3 --scene nowhere", "--input /no/such/script.txt",
                                  "--frames 2 --capture 7:/tmp/never.png"}) {
        RunResult run = RunReplay(arguments);
        EXPECT_NE(run.exitCode, 0) << arguments;
        EXPECT_NE(run.output.find("pitapita-replay: "), std::string::npos) << arguments << "\n" << run.output;
    }
}

}  // namespace
