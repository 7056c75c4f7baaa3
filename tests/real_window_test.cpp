// The real game in a real X window: build/pitapita on its own Xvfb server,
// driven by xdotool's keyboard and mouse, its screen read back at moments
// where it stands still and compared with the headless runner's captures of
// the same moments. The server's screen is 1280x720, so the game shows its
// 1920x1080 picture scaled by two thirds; the comparison is made on averages
// of 24x24-pixel blocks, which scaling leaves nearly unchanged while a
// missing piece, a wrong scene or a picture out of place changes many.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/pictures/png_codec.h"
#include "ranking/ranking_format.h"
#include "tests/run_command.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screen_compare.h"
#include "tests/support/x_screen.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kWindowWidth = 1280, kWindowHeight = 720;
constexpr int kBlock = 24;  // screen pixels per compared block (16 window pixels)

bool OnPath(const char* program) { return RunCommand(std::string("command -v ") + program + " >/dev/null").succeeded; }

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A child process, killed when the test is done with it.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Kill(); }

    // Runs argv in folder with extra environment; stdout and stderr go to logPath.
    bool Start(const std::vector<std::string>& argv, const std::string& folder,
               const std::vector<std::string>& environment, const std::string& logPath, int keepFd = -1) {
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
            for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
            const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (log >= 0) {
                dup2(log, 1);
                dup2(log, 2);
            }
            for (int fd = 3; fd < 256; ++fd)
                if (fd != keepFd) close(fd);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        return true;
    }

    // The exit status, or -1 when it did not end within the time.
    int WaitForExit(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > end) return -1;
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// Block averages of an RGBA picture of the back screen's shape, blocks of
// `block` pixels (the last row and column of blocks may be cut short).
struct Blocks {
    int columns = 0, rows = 0;
    std::vector<double> rgb;  // 3 per block
};

Blocks Average(const kit::RgbaPicture& p, int block) {
    Blocks b;
    b.columns = (p.width + block - 1) / block;
    b.rows = (p.height + block - 1) / block;
    b.rgb.assign(static_cast<size_t>(b.columns) * b.rows * 3, 0.0);
    std::vector<int> count(static_cast<size_t>(b.columns) * b.rows, 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const size_t i = static_cast<size_t>(y / block) * b.columns + x / block;
            const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
            for (int c = 0; c < 3; ++c) b.rgb[i * 3 + c] += px[c];
            ++count[i];
        }
    for (size_t i = 0; i < count.size(); ++i)
        for (int c = 0; c < 3; ++c) b.rgb[i * 3 + c] /= count[i];
    return b;
}

// A screen-space rectangle left out of a comparison (the countdown, which
// the real game and the runner reach at different times).
struct Rect {
    int left, top, right, bottom;
};

// Blocks whose average differs by more than tolerance in a channel, outside the masks.
int DifferentBlocks(const Blocks& a, const Blocks& b, const std::vector<Rect>& masks, double tolerance) {
    int different = 0;
    for (int r = 0; r < a.rows; ++r)
        for (int c = 0; c < a.columns; ++c) {
            const int x = c * kBlock + kBlock / 2, y = r * kBlock + kBlock / 2;
            bool masked = false;
            for (const Rect& m : masks) masked |= x >= m.left && x < m.right && y >= m.top && y < m.bottom;
            if (masked) continue;
            const size_t i = static_cast<size_t>(r) * a.columns + c;
            for (int ch = 0; ch < 3; ++ch)
                if (std::abs(a.rgb[i * 3 + ch] - b.rgb[i * 3 + ch]) > tolerance) {
                    ++different;
                    break;
                }
        }
    return different;
}

class RealWindow : public ::testing::Test {
protected:
    explicit RealWindow(int screenWidth = kWindowWidth, int screenHeight = kWindowHeight)
        : screenWidth_(screenWidth), screenHeight_(screenHeight) {}

    void SetUp() override {
        for (const char* program : {"Xvfb", "xdotool"})
            if (!OnPath(program)) GTEST_SKIP() << program << " is missing (scripts/install-deps.sh installs it)";
        // A folder per test: one test's ranking must not reach the next one run in this process.
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        for (char& c : name)
            if (c == '/') c = '_';
        scratch_ = testscratch::Path("real-window") + "/" + name;
        fs::create_directories(scratch_ / "xdg");
        // Xvfb picks a free display itself and writes its number to the pipe.
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        ASSERT_TRUE(xvfb_.Start({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                                 std::to_string(screenWidth_) + "x" + std::to_string(screenHeight_) + "x24",
                                 "-nolisten", "tcp"},
                                "", {}, (scratch_ / "xvfb.log").string(), pipeFds[1]));
        close(pipeFds[1]);
        std::string number;
        char ch;
        while (read(pipeFds[0], &ch, 1) == 1 && ch != '\n') number += ch;
        close(pipeFds[0]);
        ASSERT_FALSE(number.empty()) << Slurp(scratch_ / "xvfb.log");
        display_ = ":" + number;
    }

    bool X(const std::string& xdotoolArguments) {
        const bool ok = RunCommand("DISPLAY=" + display_ + " xdotool " + xdotoolArguments).succeeded;
        EXPECT_TRUE(ok) << "xdotool " << xdotoolArguments;
        std::this_thread::sleep_for(250ms);  // several frames, so every press and move is seen apart
        return ok;
    }

    // The mouse to the window pixel that shows back-screen pixel (x, y); x and y multiples of 3.
    void PointAt(int x, int y) { X("mousemove " + std::to_string(x * 2 / 3) + " " + std::to_string(y * 2 / 3)); }

    kit::RgbaPicture Screen(const std::string& name) {
        kit::RgbaPicture picture;
        std::string why;
        EXPECT_TRUE(testscreen::GrabXScreen(display_, &picture, &why)) << why;
        kit::WritePngRgba((scratch_ / (name + ".png")).c_str(), picture.rgba.data(), picture.width, picture.height,
                          &why);
        return picture;
    }

    // The runner's capture of the last of its frames, run in data/ like the game.
    kit::RgbaPicture Runner(const std::string& name, const std::string& scene, const std::string& script) {
        const fs::path input = scratch_ / (name + ".replay"), capture = scratch_ / (name + "-runner.png");
        std::ofstream(input) << script;
        int frames = 0;
        std::istringstream lines(script);
        for (std::string line; std::getline(lines, line);) {
            const size_t star = line.find('*');
            frames += star == std::string::npos ? 1 : std::stoi(line.substr(0, star));
        }
        const CommandRun run = RunCommand("cd " PITAPITA_SOURCE_DIR "/data && SDL_AUDIODRIVER=dummy " PITAPITA_BINARY_DIR
                                          "/pitapita-replay --scene " + scene + " --input " + input.string() +
                                          " --frames " + std::to_string(frames) + " --capture " +
                                          std::to_string(frames - 1) + ":" + capture.string() + " 2>&1");
        EXPECT_TRUE(run.succeeded) << run.output;
        kit::RgbaPicture picture;
        std::string why;
        EXPECT_TRUE(testscreen::ReadPngFile(capture.string(), &picture, &why)) << why;
        return picture;
    }

    // The window's picture against the runner's, block by block.
    void ExpectLooksLike(const kit::RgbaPicture& window, const kit::RgbaPicture& runner, const std::vector<Rect>& masks,
                         const std::string& what) {
        ASSERT_EQ(window.width, kWindowWidth);
        ASSERT_EQ(runner.width, 1920);
        const Blocks a = Average(window, kBlock * 2 / 3), b = Average(runner, kBlock);
        ASSERT_EQ(a.columns, b.columns);
        ASSERT_EQ(a.rows, b.rows);
        EXPECT_LE(DifferentBlocks(a, b, masks, 12.0), 4) << what << ": see " << scratch_;
    }

    const int screenWidth_, screenHeight_;
    fs::path scratch_;
    std::string display_;
    Child xvfb_;

    // Starts the game (the build's, in data/) with a ranking folder of its own; waits for its first frame.
    void StartGame(Child* game, const std::vector<std::string>& arguments = {},
                   const std::string& program = PITAPITA_BINARY_DIR "/pitapita",
                   const std::string& folder = PITAPITA_SOURCE_DIR "/data") {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        log_ = scratch_ / "game.log";
        // The last test's log says "first frame shown" until the new game truncates it.
        fs::remove(log_);
        ASSERT_TRUE(game->Start(argv, folder,
                                {"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                 "XDG_DATA_HOME=" + (scratch_ / "xdg").string()},
                                log_.string()));
        for (int i = 0; i < 500 && Slurp(log_).find("first frame shown") == std::string::npos; ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_NE(Slurp(log_).find("first frame shown"), std::string::npos) << Slurp(log_);
    }

    fs::path log_;
};

// The countdown's clock and digits on the left panel.
const Rect kClock{0, 470, 524, 840};

TEST_F(RealWindow, TitleToAClearedStageWithKeyboardAndMouse) {
#ifdef PITAPITA_SANITIZED_BUILD
    // A frame of the unoptimised, instrumented game can outlast the pauses
    // between the mouse's steps, and a drag then ends elsewhere.
    GTEST_SKIP() << "its input is timed for the release build's frame rate";
#endif
    const std::string shippedRanking = Slurp(PITAPITA_SOURCE_DIR "/data/rankingdata.txt");
    Child game;
    StartGame(&game);
    const fs::path& log = log_;
    std::this_thread::sleep_for(2500ms);  // the title's fade-in: 100 frames
    ExpectLooksLike(Screen("1-title"), Runner("1-title", "title", "120* 0 0 0 - -\n"), {}, "title");

    X("key a");  // the A key is the pad's A: "ぷれい"
    std::this_thread::sleep_for(1000ms);
    // The rightmost piece of stage 1 (top-left corner 1260, 270) carried 270 to the left.
    PointAt(1290, 300);
    X("mousedown 1");
    PointAt(1020, 300);
    X("mouseup 1");
    std::this_thread::sleep_for(200ms);
    ExpectLooksLike(Screen("2-dragged"),
                    Runner("2-dragged", "play:0",
                           "5* 0 0 0 1290 300\n3* 1000 0 0 1290 300\n3* 1000 0 0 1020 300\n5* 0 0 0 1020 300\n"),
                    {kClock}, "a piece dragged with the mouse");

    // X selects the bomb, a click fires it; two blasts take all four pieces.
    for (int x : {945, 1215}) {
        X("key x");
        PointAt(x, 300);
        X("click 1");
        std::this_thread::sleep_for(2000ms);  // the 51-frame explosion pins the pointer; slow frames under load
    }
    std::this_thread::sleep_for(300ms);
    ExpectLooksLike(Screen("3-stage2"), Runner("3-stage2", "play:1", "5* 0 0 0 1215 300\n"), {kClock},
                    "stage 2 after the bomb cleared stage 1");

    X("key Escape");
    EXPECT_EQ(game.WaitForExit(3000ms), 0) << Slurp(log);
    // The ranking was made in the player's folder from the shipped one, and the data folder left alone.
    EXPECT_EQ(Slurp(scratch_ / "xdg" / "pitapitabox" / "rankingdata.txt"), shippedRanking);
    EXPECT_EQ(Slurp(PITAPITA_SOURCE_DIR "/data/rankingdata.txt"), shippedRanking);
    EXPECT_FALSE(fs::exists(PITAPITA_SOURCE_DIR "/data/Resource/rankingdata.txt"));
}

// At the name entry the keyboard types: the letters are the name's, not pad
// buttons, Backspace deletes and Enter confirms; the ranking file keeps it.
TEST_F(RealWindow, ANameTypedOnTheKeyboardReachesTheRankingFile) {
#ifdef PITAPITA_SANITIZED_BUILD
    GTEST_SKIP() << "its waits are timed for the release build's frame rate";
#endif
    // Scores below any game's, so a stage's clock running out earns a place.
    fs::create_directories(scratch_ / "xdg" / "pitapitabox");
    std::ofstream(scratch_ / "xdg" / "pitapitabox" / "rankingdata.txt")
        << "1        -1      Mimi\n2        -2      Momo\n3        -3      Nana\n4        -4      Kiki\n"
           "5        -5      Lulu\n";
    Child game;
    StartGame(&game);
    std::this_thread::sleep_for(2000ms);
    X("key a");                           // "ぷれい"
    std::this_thread::sleep_for(17000ms);  // the 15 seconds run out: the result, score 0
    std::this_thread::sleep_for(1500ms);   // the result takes A after a second
    X("key a");
    std::this_thread::sleep_for(500ms);
    // Capitals with Shift, as a player types them; X and A would be pad
    // buttons anywhere else.
    for (const char* key : {"shift+x", "a", "v", "i", "e", "r", "q", "BackSpace"}) X(std::string("key ") + key);
    X("key exclam");
    ExpectLooksLike(Screen("4-typed"), Runner("4-typed", "name:0", "3* 0 0 0 - -\n"), {{615, 240, 1365, 350}},
                    "the name entry, its keyboard cursor unmoved by the letters");
    X("key Return");
    std::this_thread::sleep_for(500ms);
    X("key Escape");
    EXPECT_EQ(game.WaitForExit(3000ms), 0) << Slurp(log_);
    const std::string saved = Slurp(scratch_ / "xdg" / "pitapitabox" / "rankingdata.txt");
    const ParsedRanking ranking = ParseRanking(saved);
    ASSERT_EQ(ranking.entries.size(), 5u) << saved;
    EXPECT_STREQ(ranking.entries[0].name, "Xavier!") << saved;
    EXPECT_EQ(ranking.entries[0].score, 0) << saved;
}

// With no window manager to honour it, full screen from a window once left
// the window as it was, showing the picture's corner unscaled; a window
// destroyed by another program ended the game with an X error.
TEST_F(RealWindow, FullScreenFromAWindowFillsTheScreenAndAWindowDestroyedFromOutsideEndsCleanly) {
    const std::string shippedRanking = Slurp(PITAPITA_SOURCE_DIR "/data/rankingdata.txt");
    Child game;
    StartGame(&game, {"--windowed"});
    std::this_thread::sleep_for(2500ms);
    X("key F11");
    std::this_thread::sleep_for(300ms);
    const kit::RgbaPicture runner = Runner("4-title", "title", "120* 0 0 0 - -\n");
    ExpectLooksLike(Screen("4-full-screen"), runner, {}, "full screen from a window");
    X("key F11");
    X("key F11");
    std::this_thread::sleep_for(300ms);
    ExpectLooksLike(Screen("5-full-screen-again"), runner, {}, "full screen, the second time");

    const CommandRun window = RunCommand("DISPLAY=" + display_ + " xdotool search --class PitaPitaBox");
    ASSERT_TRUE(window.succeeded) << window.output;
    X("windowclose " + window.output.substr(0, window.output.find('\n')));
    EXPECT_EQ(game.WaitForExit(3000ms), 0) << Slurp(log_);
    EXPECT_EQ(Slurp(scratch_ / "xdg" / "pitapitabox" / "rankingdata.txt"), shippedRanking);
}

// A player with only a mouse: the wheel moves in the title menu (one notch a
// step), a click chooses, a sideways scroll turns the help page.
TEST_F(RealWindow, AMouseAloneFindsItsWayThroughTheMenus) {
    Child game;
    StartGame(&game);
    std::this_thread::sleep_for(2500ms);
    // Down, down, up: "へるぷ" (X buttons 4 and 5 are the wheel's notches, 6 and 7 its tilt).
    X("click 5");
    X("click 5");
    X("click 4");
    X("click 1");
    std::this_thread::sleep_for(2500ms);  // the title's enter effect plays out first; slow frames under load
    X("click 7");
    std::this_thread::sleep_for(300ms);
    ExpectLooksLike(Screen("6-help-page-2"), Runner("6-help-page-2", "help", "1* 8 0 0 - -\n10* 0 0 0 - -\n"), {},
                    "help page 2 reached by the mouse alone");
    X("key Escape");
    EXPECT_EQ(game.WaitForExit(3000ms), 0) << Slurp(log_);
}

// Leaving full screen gives back the window the player had made, and the
// title reads right in the legacy property that older window lists show.
TEST_F(RealWindow, LeavingFullScreenGivesBackThePlayersWindowAndEveryTitlePropertyReadsRight) {
    Child game;
    StartGame(&game, {"--windowed"});
    const CommandRun search = RunCommand("DISPLAY=" + display_ + " xdotool search --class PitaPitaBox");
    ASSERT_TRUE(search.succeeded) << search.output;
    const std::string window = search.output.substr(0, search.output.find('\n'));
    std::string title, why;
    ASSERT_TRUE(testscreen::ReadLegacyWindowTitle(display_, std::stoul(window), &title, &why)) << why;
    EXPECT_EQ(title, "ぴたぴたボックス");
    auto geometry = [&] {
        const CommandRun run = RunCommand("DISPLAY=" + display_ + " xdotool getwindowgeometry " + window);
        const size_t at = run.output.find("Geometry: ");
        return at == std::string::npos ? run.output : run.output.substr(at + 10, run.output.find('\n', at) - at - 10);
    };
    // The game takes a frame or more to answer a key; a loaded machine, many.
    auto settlesAt = [&](const std::string& expected) {
        for (int i = 0; i < 30 && geometry() != expected; ++i) std::this_thread::sleep_for(100ms);
        return geometry();
    };
    X("windowsize " + window + " 800 450");
    ASSERT_EQ(settlesAt("800x450"), "800x450");
    X("key F11");
    const std::string screen = std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight);
    EXPECT_EQ(settlesAt(screen), screen);
    X("key F11");
    EXPECT_EQ(settlesAt("800x450"), "800x450");
    X("key Escape");
    EXPECT_EQ(game.WaitForExit(3000ms), 0) << Slurp(log_);
}

// Every file under root with its size and time, one a line.
std::string TreeListing(const fs::path& root) {
    std::vector<std::string> lines;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        std::error_code error;
        const auto size = e.is_regular_file() ? e.file_size() : 0;
        lines.push_back(fs::relative(e.path(), root).string() + " " + std::to_string(size) + " " +
                        std::to_string(fs::last_write_time(e.path(), error).time_since_epoch().count()));
    }
    std::sort(lines.begin(), lines.end());
    std::string listing;
    for (const std::string& line : lines) listing += line + "\n";
    return listing;
}

// The Debian packages unpacked into one folder (make test-deb sets
// PITAPITA_INSTALLED_ROOT): the installed game, started from an empty folder,
// finds its data beside its program, shows the title from the packed archive
// and keeps its ranking in the player's folder only.
TEST_F(RealWindow, TheInstalledPackagesPlayFromTheirArchive) {
    const char* rootText = std::getenv("PITAPITA_INSTALLED_ROOT");
    if (!rootText) GTEST_SKIP() << "make test-deb runs it on the unpacked packages";
    const fs::path root = fs::canonical(rootText);
    const fs::path data = root / "usr/share/games/pitapitabox";
    ASSERT_TRUE(fs::exists(data / "Resource.resource"));
    ASSERT_FALSE(fs::exists(data / "Resource")) << "the title must come from the archive";
    const std::string installed = TreeListing(root);
    const fs::path elsewhere = scratch_ / "elsewhere";
    fs::create_directories(elsewhere);

    Child game;
    StartGame(&game, {}, (root / "usr/games/pitapita").string(), elsewhere.string());
    EXPECT_NE(Slurp(log_).find("game data from " + data.string()), std::string::npos) << Slurp(log_);
    std::this_thread::sleep_for(2500ms);  // the title's fade-in
    ExpectLooksLike(Screen("installed-title"), Runner("installed-title", "title", "120* 0 0 0 - -\n"), {},
                    "the installed game's title");
    X("key Escape");
    EXPECT_EQ(game.WaitForExit(3000ms), 0) << Slurp(log_);

    EXPECT_EQ(Slurp(scratch_ / "xdg" / "pitapitabox" / "rankingdata.txt"), Slurp(data / "rankingdata.txt"));
    EXPECT_EQ(TreeListing(root), installed) << "the game wrote into its install folder";
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "the game wrote into its working folder";
}

// On a screen of the back screen's own size the game draws straight into
// the window's surface. SDL may replace that surface at any event (another
// client reading the screen was enough); drawing on into the old one crashed.
class RealWindowAtBackScreenSize : public RealWindow {
protected:
    RealWindowAtBackScreenSize() : RealWindow(1920, 1080) {}
};

TEST_F(RealWindowAtBackScreenSize, KeepsShowingTheGameWhileAnotherClientReadsTheScreen) {
    Child game;
    StartGame(&game);
    std::this_thread::sleep_for(2500ms);  // past the title's fade-in
    kit::RgbaPicture shown;
    for (int i = 0; i < 20; ++i) {
        shown = Screen("6-title");
        std::this_thread::sleep_for(50ms);
    }
    X("key Down");
    std::this_thread::sleep_for(300ms);
    const kit::RgbaPicture moved = Screen("7-title-help");
    ASSERT_EQ(shown.width, 1920);
#ifndef PITAPITA_SANITIZED_BUILD  // its frames are too slow for the fade-in to be over by now
    const kit::RgbaPicture runner = Runner("6-title", "title", "120* 0 0 0 - -\n");
    const Blocks a = Average(shown, kBlock), b = Average(runner, kBlock);
    EXPECT_LE(DifferentBlocks(a, b, {}, 12.0), 4) << "see " << scratch_;
    // The menu's choice moved: the picture is still the game's, drawn anew.
    EXPECT_GT(DifferentBlocks(Average(moved, kBlock), a, {}, 12.0), 4) << "see " << scratch_;
#endif
    X("key Escape");
    EXPECT_EQ(game.WaitForExit(3000ms), 0) << Slurp(log_);
}

}  // namespace
