// Two games saving their ranking at the same moment: forked processes, held
// at each step of a save in turn, and raced freely. Every score must survive
// and the file must always be whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "ranking/default_ranking.h"
#include "ranking/ranking_format.h"
#include "ranking/ranking_store.h"
#include "ranking/ranking_table.h"
#include "scratch_ranking.h"

namespace fs = std::filesystem;

namespace {

const char* const kSteps[] = {"start", "locked", "merged", "written", "replaced"};

// The child's side of its two pipes, for the step hook.
const char* pauseAt = nullptr;
int toParent = -1, fromParent = -1;

void PauseHook(const char* step) {
    if (!pauseAt || std::strcmp(step, pauseAt) != 0) return;
    char byte = 'p';
    if (::write(toParent, &byte, 1) != 1 || ::read(fromParent, &byte, 1) != 1) ::_exit(3);
}

struct Saver {
    pid_t pid = -1;
    int paused = -1;  // readable once the child stands at its step
    int resume = -1;  // a byte here lets it go on
};

// Forks a game that registers score under name, holding at step (if any).
Saver StartSaver(const std::string& file, int score, const char* name, const char* step) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) throw std::runtime_error("pipe");
    Saver saver;
    saver.pid = ::fork();
    if (saver.pid == 0) {
        ::close(up[0]);
        ::close(down[1]);
        toParent = up[1];
        fromParent = down[0];
        pauseAt = step;
        SetRankingFilePath(file);
        SetRankingSaveStepHook(PauseHook);
        RegisterScore(score, name);
        ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    saver.paused = up[0];
    saver.resume = down[1];
    return saver;
}

bool PausedWithin(const Saver& saver, int ms) {
    pollfd p{saver.paused, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return false;
    char byte;
    return ::read(saver.paused, &byte, 1) == 1;
}

void Resume(const Saver& saver) {
    const char byte = 'g';
    ASSERT_EQ(::write(saver.resume, &byte, 1), 1);
}

bool Finished(Saver& saver) {
    int status = 0;
    const bool ok = ::waitpid(saver.pid, &status, 0) == saver.pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ::close(saver.paused);
    ::close(saver.resume);
    return ok;
}

std::string WithBoth() {
    RankingTableData table = DefaultRanking();
    InsertScore(table, 900, "Alpha");
    InsertScore(table, 800, "Beta");
    return FormatRanking(table);
}

class RankingRaceTest : public testing::Test {
protected:
    ScratchRanking scratch_;
    const std::string file_ = scratch_.file.string();
};

// Game A stands at each step in turn while game B runs to each of its steps:
// B must wait at the lock exactly while A holds it, and both scores land.
TEST_F(RankingRaceTest, EveryInterleavingOfTwoSavesKeepsBothScores) {
    const std::string expected = WithBoth();
    for (const char* a : kSteps) {
        for (const char* b : kSteps) {
            SCOPED_TRACE(std::string("A at ") + a + ", B at " + b);
            scratch_.Write(FormatRanking(DefaultRanking()));
            Saver first = StartSaver(file_, 900, "Alpha", a);
            ASSERT_TRUE(PausedWithin(first, 10000));
            Saver second = StartSaver(file_, 800, "Beta", b);
            const bool aHoldsTheLock = std::strcmp(a, "start") != 0;
            const bool bNeedsIt = std::strcmp(b, "start") != 0;
            const bool bGotThere = PausedWithin(second, 200);
            EXPECT_EQ(bGotThere, !(aHoldsTheLock && bNeedsIt));
            Resume(first);
            if (!bGotThere) {
                ASSERT_TRUE(PausedWithin(second, 10000));
            }
            Resume(second);
            EXPECT_TRUE(Finished(first));
            EXPECT_TRUE(Finished(second));
            EXPECT_EQ(scratch_.Read(), expected);
            EXPECT_TRUE(ScratchRanking::TemporaryFiles(scratch_.folder).empty());
        }
    }
}

// Two games let go at the same instant, again and again.
TEST_F(RankingRaceTest, FreeRacesOfTwoSavesKeepBothScores) {
    const std::string expected = WithBoth();
    int lost = 0;
    for (int round = 0; round < 200; ++round) {
        scratch_.Write(FormatRanking(DefaultRanking()));
        Saver first = StartSaver(file_, 900, "Alpha", "start");
        Saver second = StartSaver(file_, 800, "Beta", "start");
        ASSERT_TRUE(PausedWithin(first, 10000) && PausedWithin(second, 10000));
        Resume(second);
        Resume(first);
        ASSERT_TRUE(Finished(first) && Finished(second));
        const std::string now = scratch_.Read();
        const ParsedRanking parsed = ParseRanking(now);
        ASSERT_EQ(parsed.entries.size(), 5u) << "round " << round << ":\n" << now;
        if (now != expected) ++lost;
    }
    EXPECT_EQ(lost, 0);
}

// A lock file that cannot be opened (here a folder of that name) leaves the
// save working alone, and the log says so.
TEST_F(RankingRaceTest, WithoutALockTheSaveGoesOnAndSaysSo) {
    scratch_.Write(FormatRanking(DefaultRanking()));
    fs::create_directory(file_ + ".lock");
    testing::internal::CaptureStderr();
    RegisterScore(900, "Alpha");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("saving without a lock"), std::string::npos) << log;
    EXPECT_NE(log.find(".lock"), std::string::npos) << log;
    RankingTableData table = DefaultRanking();
    InsertScore(table, 900, "Alpha");
    EXPECT_EQ(scratch_.Read(), FormatRanking(table));
}

// Leftovers of saves that died are removed by the next save; a live game's
// file, an older build's file of a moment ago and other names stay.
TEST_F(RankingRaceTest, OnlyDeadSavesLeftoversAreRemoved) {
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    const struct {
        std::string name;
        bool old;
        bool kept;
    } cases[] = {
        {"rankingdata.txt." + std::to_string(dead) + ".new", false, false},
        {"rankingdata.txt." + std::to_string(::getppid()) + ".new", false, true},
        {"rankingdata.txt.new", true, false},
        {"rankingdata.txt.new", false, true},
        {"rankingdata.txt.backup.new", true, true},
        {"other.txt." + std::to_string(dead) + ".new", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + (c.old ? " (old)" : ""));
        scratch_.Write(FormatRanking(DefaultRanking()));
        const fs::path leftover = scratch_.folder / c.name;
        ScratchRanking::WriteFile(leftover, "half a save");
        if (c.old) {
            const timespec times[2] = {{std::time(nullptr) - 600, 0}, {std::time(nullptr) - 600, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, leftover.c_str(), times, 0), 0);
        }
        testing::internal::CaptureStderr();
        RegisterScore(900, "Alpha");
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(fs::exists(leftover), c.kept);
        fs::remove(leftover);
    }
}

}  // namespace
