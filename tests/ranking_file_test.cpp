// The ranking file under failure: missing, damaged, unwritable, a full disk,
// and a process killed at every step of a save. The hard cases run this test
// program again as a child (in its own mount namespace, or under strace's
// fault injection), which does one ranking job and reports on stdout.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ranking/default_ranking.h"
#include "ranking/ranking_format.h"
#include "ranking/ranking_table.h"
#include "run_command.h"
#include "scratch_ranking.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) { return ScratchRanking::ReadFile(path); }
void WriteAll(const fs::path& path, const std::string& text) { ScratchRanking::WriteFile(path, text); }

// Where a save of this process writes before its rename.
fs::path OwnTemporaryFile(const fs::path& file) { return file.string() + "." + std::to_string(::getpid()) + ".new"; }

// Searches the global table in memory, not the file. Name and score must both match; the place is
// ignored.
bool InTable(const char* name, int score) {
    for (const RankingEntry& e : RankingTable)
        if (std::strcmp(e.name, name) == 0 && e.score == score) return true;
    return false;
}

// The file a save of score 7 under "Hero" over the default ranking writes.
std::string DefaultPlusHero() {
    // Works on a copy, so the global RankingTable stays as it is. 7 beats every default score, so
    // Hero comes first.
    RankingTableData table = DefaultRanking();
    InsertScore(table, 7, "Hero");
    return FormatRanking(table);
}

// ---- the child side ---------------------------------------------------------

// A tmpfs of its own in a private mount namespace, so nothing outlives the child.
bool MountScratch(const char* dir, const char* options) {
    // The order matters: the namespace is split off first, then its mounts are made private so
    // that the tmpfs does not spread back to the parent, then the tmpfs is mounted. This needs
    // privileges; on failure errno still holds the cause for the caller's message.
    if (::unshare(CLONE_NEWNS) != 0) return false;
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return ::mount("tmpfs", dir, "tmpfs", 0, options) == 0;
}

// Registers 7 for "Hero" over the default ranking in dir and reports what the
// file and the table hold afterwards.
int RunChildJob(const std::string& job, const std::string& dir) {
    const std::string file = dir + "/rankingdata.txt";
    if (job == "readonly" || job == "fulldisk") {
        // A 4 KiB tmpfs is full once the old file holds its one page.
        if (!MountScratch(dir.c_str(), job == "fulldisk" ? "size=4k" : "size=64k")) {
            std::printf("skip: cannot mount a tmpfs here (%s)\n", std::strerror(errno));
            return 0;
        }
        WriteAll(file, FormatRanking(DefaultRanking()));
        if (job == "readonly" && ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            std::printf("skip: cannot remount read-only (%s)\n", std::strerror(errno));
            return 0;
        }
        std::printf("old=%d\n", ReadAll(file) == FormatRanking(DefaultRanking()) ? 1 : 0);
    }
    SetRankingFilePath(file);
    RegisterScore(7, "Hero");
    LoadRanking();
    std::printf("kept=%d\n", InTable("Hero", 7) ? 1 : 0);
    std::printf("untouched=%d\n", ReadAll(file) == FormatRanking(DefaultRanking()) ? 1 : 0);
    std::printf("leftover=%d\n", ScratchRanking::TemporaryFiles(dir).empty() ? 0 : 1);
    std::printf("done\n");
    return 0;
}

// Runs while the globals are being set up, before gtest starts, so a child never runs a test.
// Globals defined further down in this file are not built yet, so the child's code must not use
// them.
const bool kRanAsChild = [] {
    const char* job = std::getenv("PITAPITA_RANKING_CHILD");
    if (!job) return false;
    // The folder variable must be set along with the job, since a std::string is made from it;
    // RunChild sets both.
    const int status = RunChildJob(job, std::getenv("PITAPITA_RANKING_DIR"));
    // _exit flushes no stdio buffers, and stdout to a pipe is buffered in full, so the report
    // would be lost without this.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}();

// ---- the parent side --------------------------------------------------------

std::string SelfPath() { return fs::read_symlink("/proc/self/exe").string(); }

// The child's stdout and stderr together.
CommandRun RunChild(const std::string& job, const fs::path& dir, const std::string& wrapper = "") {
    // exec: the child keeps the shell's pid, which names its temporary file ($$).
    return RunCommand("PITAPITA_RANKING_CHILD=" + job + " PITAPITA_RANKING_DIR='" + dir.string() + "' exec " +
                      wrapper + " '" + SelfPath() + "' 2>&1");
}

bool Has(const CommandRun& run, const std::string& text) { return run.output.find(text) != std::string::npos; }

class RankingFileTest : public testing::Test {
protected:
    // Must stay the first member: the two paths below are initialised from it, and members are
    // built in the order of declaration. gtest builds a new fixture, and so a new scratch folder,
    // for each test.
    ScratchRanking scratch_;
    const fs::path dir_ = scratch_.folder;
    const fs::path file_ = scratch_.file;
};

TEST_F(RankingFileTest, AMissingFileGivesTheDefaultRankingAndIsWritten) {
    LoadRanking();
    EXPECT_EQ(FormatRanking(RankingTable), FormatRanking(DefaultRanking()));
    EXPECT_EQ(ReadAll(file_), FormatRanking(DefaultRanking()));
}

TEST_F(RankingFileTest, RegisteredScoresReadBackIdenticallyWithTiesReversed) {
    // Each insertion turns the tied entries round: A and B with N1 added become N1, B, A, and N2
    // then gives N2, A, B, N1. Zero drops out for N1 and Low for N2. All the fives share place 2.
    WriteAll(file_, "1         9       Top\n2         5         A\n2         5         B\n"
                    "4         1       Low\n5         0      Zero\n");
    RegisterScore(5, "N1");
    RegisterScore(5, "N2");
    RegisterScore(5, "N3");  // equal to the fifth score now: not entered
    EXPECT_EQ(ReadAll(file_), "1         9       Top\n2         5        N2\n2         5         A\n"
                              "2         5         B\n2         5        N1\n");
    LoadRanking();
    EXPECT_EQ(FormatRanking(RankingTable), ReadAll(file_));
}

TEST_F(RankingFileTest, AScoreThatDoesNotBeatTheFifthLeavesTheFileUntouched) {
    WriteAll(file_, FormatRanking(DefaultRanking()));
    struct stat before {};
    ASSERT_EQ(::stat(file_.c_str(), &before), 0);
    // Index 4 is the fifth and last place; an equal score is not enough to push it out.
    RegisterScore(DefaultRanking()[4].score, "Tie");
    struct stat after {};
    ASSERT_EQ(::stat(file_.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);  // a save would have renamed a new file in
    EXPECT_FALSE(InTable("Tie", DefaultRanking()[4].score));
}

TEST_F(RankingFileTest, ANineCharacterNameIsWrittenBehindOneSpaceAndReadsBackWhole) {
    WriteAll(file_, FormatRanking(DefaultRanking()));
    RegisterScore(100, "Abcdefghi");
    // A line is one digit of place, the score padded to 10, the name padded to 10 and the newline:
    // 1 + 10 + 10 + 1 = 22. Nine characters leave just the one space that parts the name from the
    // score.
    EXPECT_EQ(ReadAll(file_).substr(0, 22), "1       100 Abcdefghi\n");
    LoadRanking();
    EXPECT_STREQ(RankingTable[0].name, "Abcdefghi");
}

// An entry expected in the saved file. The place is left out, as only the order, the score and the
// name are compared.
struct Kept {
    int score;
    const char* name;
};

struct DamagedCase {
    const char* what;
    std::string text;
    // The file after a game registers 250 under "Hero", entry by entry.
    std::vector<Kept> after;
    bool backup;  // the old bytes must be kept beside the file
};

// ctest shows the case, not the struct's bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.what; }

// Takes the scratch folder from the fixture above and adds the case as a parameter, so each
// damaged text is a test of its own in a fresh folder.
class DamagedRankingTest : public RankingFileTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedRankingTest, EveryReadableScoreThatStillRanksSurvivesTheNextSave) {
    const DamagedCase& c = GetParam();
    WriteAll(file_, c.text);
    // The capture spans both the load and the save, so the log holds the note about the backup
    // whichever of them prints it.
    testing::internal::CaptureStderr();
    LoadRanking();
    EXPECT_EQ(ReadAll(file_), c.text) << "loading alone never rewrites the file";
    RegisterScore(250, "Hero");
    const std::string log = testing::internal::GetCapturedStderr();

    const ParsedRanking written = ParseRanking(ReadAll(file_));
    // The save must leave a file that parses with nothing skipped. The message is evaluated only
    // on failure, so front() is not reached while the list of problems is empty.
    EXPECT_FALSE(written.skipped) << written.problems.front();
    // Has to stop the test on a mismatch, as the loop below indexes both lists by the same i.
    ASSERT_EQ(written.entries.size(), c.after.size());
    for (size_t i = 0; i < c.after.size(); ++i) {
        EXPECT_EQ(written.entries[i].score, c.after[i].score) << i;
        EXPECT_STREQ(written.entries[i].name, c.after[i].name) << i;
    }
    // A backup is due only where the save loses something of the old text. Odd spacing, line ends,
    // places or order lose nothing, so those cases must leave no .bak.
    if (c.backup) {
        EXPECT_EQ(ReadAll(dir_ / "rankingdata.txt.bak"), c.text) << "the old bytes are kept whole";
        EXPECT_NE(log.find("kept the old"), std::string::npos) << log;
    } else {
        EXPECT_FALSE(fs::exists(dir_ / "rankingdata.txt.bak"));
    }
    EXPECT_FALSE(fs::exists(dir_ / "rankingdata.txt.new"));
}

std::string Garbage() {
    std::string bytes;
    // The same bytes on every run. The step is 7919 % 256 = 239, which is odd, so each 256 bytes
    // hold every value once, zero included: 0, 239, 222 and so on.
    for (int i = 0; i < 10000; ++i) bytes.push_back(static_cast<char>((i * 7919) % 256));
    return bytes;
}

// 250 goes in between 300 and 200, which pushes out the fifth score, E with 100.
const std::vector<Kept> kFiveAndHero = {{500, "A"}, {400, "B"}, {300, "C"}, {250, "Hero"}, {200, "D"}};

// A name is cut to nine characters, so Evelynnnnnnnnnn becomes Evelynnnn, and an entry with no
// name or a number too large is dropped alone while its neighbours survive. In the byte 4096 case
// the entry starts at offset 4087 and its name at 4093, so "Eve" ends one 4096-byte block and
// "lyn" opens the next. Where fewer than five entries can be read, the default ones fill the table
// up: two entries and Hero leave room for the defaults with 5 and 4.
INSTANTIATE_TEST_SUITE_P(
    Ranking, DamagedRankingTest,
    testing::Values(
        DamagedCase{"place 0 on every line", "0 500 A\n0 400 B\n0 300 C\n0 200 D\n0 100 E\n", kFiveAndHero, false},
        DamagedCase{"all five entries on one line", "1 500 A 2 400 B 3 300 C 4 200 D 5 100 E", kFiveAndHero, false},
        DamagedCase{"CR line ends", "1 500 A\r2 400 B\r3 300 C\r4 200 D\r5 100 E\r", kFiveAndHero, false},
        DamagedCase{"CR LF line ends", "1 500 A\r\n2 400 B\r\n3 300 C\r\n4 200 D\r\n5 100 E\r\n", kFiveAndHero,
                    false},
        DamagedCase{"rising order", "5 100 E\n4 200 D\n3 300 C\n2 400 B\n1 500 A\n", kFiveAndHero, false},
        DamagedCase{"a +500 score", "1 +500 A\n2 400 B\n3 300 C\n4 200 D\n5 100 E\n", kFiveAndHero, false},
        DamagedCase{"names off the keyboard",
                    "1 500 Ev-lyn!\n2 400 J\xc3\xbcrgen\n3 300 C\n4 200 D\n5 100 E\n",
                    {{500, "Ev-lyn!"}, {400, "J\xc3\xbcrgen"}, {300, "C"}, {250, "Hero"}, {200, "D"}},
                    false},
        DamagedCase{"a name too long", "1 500 Evelynnnnnnnnnn\n2 400 B\n3 300 C\n4 200 D\n5 100 E\n",
                    {{500, "Evelynnnn"}, {400, "B"}, {300, "C"}, {250, "Hero"}, {200, "D"}},
                    true},
        DamagedCase{"a name across byte 4096",
                    std::string(4087, ' ') + "1 500 Evelyn\n2 400 B\n3 300 C\n4 200 D\n5 100 E\n",
                    {{500, "Evelyn"}, {400, "B"}, {300, "C"}, {250, "Hero"}, {200, "D"}},
                    false},
        DamagedCase{"a blank name", "1 500\n2 400 B\n3 300 C\n4 200 D\n5 100 E\n",
                    {{400, "B"}, {300, "C"}, {250, "Hero"}, {200, "D"}, {100, "E"}},
                    true},
        DamagedCase{"a huge number", "1 500 A\n2 99999999999999999999999 B\n3 300 C\n4 200 D\n5 100 E\n",
                    {{500, "A"}, {300, "C"}, {250, "Hero"}, {200, "D"}, {100, "E"}},
                    true},
        DamagedCase{"a sixth entry", "1 500 A\n2 400 B\n3 300 C\n4 200 D\n5 100 E\n6 50 F\n", kFiveAndHero, true},
        DamagedCase{"ten megabytes after the entries",
                    "1 500 A\n2 400 B\n3 300 C\n4 200 D\n5 100 E\n" + std::string(10 << 20, 'x'), kFiveAndHero,
                    true},
        DamagedCase{"ten megabytes of blank lines before the entries",
                    std::string(10 << 20, '\n') + "1 500 A\n2 400 B\n3 300 C\n4 200 D\n5 100 E\n", kFiveAndHero,
                    false},
        DamagedCase{"only two entries", "1 500 A\n2 400 B\n",
                    {{500, "A"}, {400, "B"}, {250, "Hero"}, {5, "Pitapita"}, {4, "Usapyon"}},
                    false},
        DamagedCase{"binary junk", Garbage(),
                    {{250, "Hero"}, {5, "Pitapita"}, {4, "Usapyon"}, {3, "Mochi"}, {2, "Kumachan"}},
                    true},
        DamagedCase{"empty", "", {{250, "Hero"}, {5, "Pitapita"}, {4, "Usapyon"}, {3, "Mochi"}, {2, "Kumachan"}},
                    false}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return "Case" + std::to_string(info.index); });

// The table a scene shows is the file's, places and order as they stand.
TEST_F(RankingFileTest, LoadingShowsTheFileAsItStands) {
    // Repeated places and unsorted scores must come through a load unchanged. Sorting belongs to
    // entering a score, as the "rising order" case above shows.
    WriteAll(file_, "0 100 E\n0 500 A\n4 300 C\n4 400 B\n1 200 D\n");
    LoadRanking();
    EXPECT_EQ(FormatRanking(RankingTable), FormatRanking(RankingTableData{{
                                               {0, "E", 100}, {0, "A", 500}, {4, "C", 300}, {4, "B", 400},
                                               {1, "D", 200}}}));
}

TEST_F(RankingFileTest, AnOlderBackupIsNeverOverwritten) {
    // The trailing word is no entry, so each text counts as damaged and calls for a backup; it
    // also tells the two copies apart.
    const std::string first = "1 500 A\n2 400 B\n3 300 C\n4 200 D\n5 100 E\nfirst\n";
    const std::string second = "1 500 A\n2 400 B\n3 300 C\n4 200 D\n5 100 E\nsecond\n";
    WriteAll(dir_ / "rankingdata.txt.bak", "older");
    WriteAll(file_, first);
    testing::internal::CaptureStderr();
    RegisterScore(250, "Hero");
    WriteAll(file_, second);
    // No load comes between the new text and this call, so the call itself must notice what is in
    // the file now. With .bak and .bak2 taken, the copy goes to .bak3.
    RegisterScore(260, "Again");
    RegisterScore(270, "Clean");  // the file is whole now: no third copy
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadAll(dir_ / "rankingdata.txt.bak"), "older");
    EXPECT_EQ(ReadAll(dir_ / "rankingdata.txt.bak2"), first);
    EXPECT_EQ(ReadAll(dir_ / "rankingdata.txt.bak3"), second);
    EXPECT_FALSE(fs::exists(dir_ / "rankingdata.txt.bak4"));
}

// A link planted at the temporary name must neither receive the save nor
// become the ranking file.
TEST_F(RankingFileTest, ALinkAtTheTemporaryNameIsNotFollowed) {
    const fs::path elsewhere = dir_ / "elsewhere.txt";
    WriteAll(elsewhere, "not the ranking");
    WriteAll(file_, FormatRanking(DefaultRanking()));
    fs::create_symlink(elsewhere, OwnTemporaryFile(file_));
    RegisterScore(7, "Hero");
    EXPECT_EQ(ReadAll(elsewhere), "not the ranking");
    EXPECT_FALSE(fs::is_symlink(file_));
    EXPECT_EQ(ReadAll(file_), DefaultPlusHero());
    EXPECT_FALSE(fs::exists(fs::symlink_status(OwnTemporaryFile(file_))));
}

TEST_F(RankingFileTest, ALeftoverTemporaryFileIsReplaced) {
    WriteAll(file_, FormatRanking(DefaultRanking()));
    WriteAll(OwnTemporaryFile(file_), std::string(5000, 'z'));
    RegisterScore(7, "Hero");
    EXPECT_EQ(ReadAll(file_), DefaultPlusHero());
}

TEST_F(RankingFileTest, AFolderThatCannotBeCreatedKeepsTheScoreInMemory) {
    // A plain file where a folder should be makes every open below it fail, even for root, whom
    // permission bits would not stop.
    WriteAll(dir_ / "notafolder", "");
    SetRankingFilePath((dir_ / "notafolder" / "rankingdata.txt").string());
    testing::internal::CaptureStderr();
    LoadRanking();
    RegisterScore(7, "Hero");
    LoadRanking();  // the next scene's load must not lose it
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(InTable("Hero", 7));
    EXPECT_NE(log.find("Not a directory"), std::string::npos) << log;
    EXPECT_NE(log.find("kept for this run only"), std::string::npos) << log;
}

TEST_F(RankingFileTest, AFileThatCannotBeReadIsNeverReplaced) {
    fs::create_directory(file_);  // opens, but reading fails
    // Shows that the folder's content survives; being non-empty, the folder also could not be
    // replaced by a rename.
    WriteAll(file_ / "inside", "keep me");
    testing::internal::CaptureStderr();
    RegisterScore(7, "Hero");
    LoadRanking();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(InTable("Hero", 7));
    EXPECT_EQ(ReadAll(file_ / "inside"), "keep me");
    EXPECT_NE(log.find("could not be read"), std::string::npos) << log;
}

TEST_F(RankingFileTest, AScoreKeptInMemoryIsSavedWithTheNextOneOnceTheFolderIsBack) {
    const fs::path folder = dir_ / "folder";
    WriteAll(folder, "");  // a file where the folder should be
    SetRankingFilePath((folder / "rankingdata.txt").string());
    testing::internal::CaptureStderr();
    RegisterScore(7, "Hero");
    testing::internal::GetCapturedStderr();
    // From here on the path works again, but nothing has retried the first save yet.
    fs::remove(folder);
    fs::create_directory(folder);
    // Lower than Hero's 7, so Hero at the top of the file proves that the score held in memory was
    // merged in and not lost to a fresh load.
    RegisterScore(6, "Second");
    const ParsedRanking written = ParseRanking(ReadAll(folder / "rankingdata.txt"));
    ASSERT_EQ(written.entries.size(), 5u);
    EXPECT_STREQ(written.entries[0].name, "Hero");
    EXPECT_STREQ(written.entries[1].name, "Second");
}

TEST_F(RankingFileTest, AReadOnlyFolderKeepsTheOldFileAndTheScoreInMemory) {
    const CommandRun run = RunChild("readonly", dir_);
    if (Has(run, "skip:")) GTEST_SKIP() << run.output;
    ASSERT_TRUE(run.succeeded && Has(run, "done")) << run.output;
    // "old" vouches for the setup, "untouched" for the file and "kept" for the table in memory, so
    // a failed save has to pass on both sides.
    EXPECT_TRUE(Has(run, "old=1\n") && Has(run, "untouched=1\n") && Has(run, "kept=1\n")) << run.output;
    EXPECT_TRUE(Has(run, "Read-only file system")) << run.output;
}

TEST_F(RankingFileTest, AFullDiskKeepsTheOldFileAndTheScoreInMemory) {
    const CommandRun run = RunChild("fulldisk", dir_);
    if (Has(run, "skip:")) GTEST_SKIP() << run.output;
    ASSERT_TRUE(run.succeeded && Has(run, "done")) << run.output;
    // Unlike on a read-only disk, the temporary file may be created here before the write runs out
    // of space, so its removal is checked too.
    EXPECT_TRUE(Has(run, "old=1\n") && Has(run, "untouched=1\n") && Has(run, "kept=1\n") &&
                Has(run, "leftover=0\n"))
        << run.output;
    EXPECT_TRUE(Has(run, "No space left on device")) << run.output;
}

// ---- strace's fault injection -------------------------------------------------

bool StraceWorks() {
    // Tried once and remembered for the whole run. It fails where strace is not installed and also
    // where tracing is forbidden.
    static const bool works = std::system("strace -o /dev/null true >/dev/null 2>&1") == 0;
    return works;
}

// Only the save's own files, so the injection never hits the child's other
// output. -D leaves the child its pid, the shell's, which names its temporary file.
std::string Strace(const fs::path& dir, const std::string& inject) {
    const std::string file = (dir / "rankingdata.txt").string();
    return "strace -D -f -o /dev/null -P '" + dir.string() + "' -P '" + file + "' -P '" + file +
           ".'$$'.new' -e inject=" + inject;
}

// inject is the expression given to strace, and logged is a piece of text the child must then
// print, which shows that the failure came from the intended step.
struct InjectedError {
    const char* inject;
    const char* logged;
};

void PrintTo(const InjectedError& c, std::ostream* os) { *os << c.inject; }

class InjectedErrorTest : public RankingFileTest, public testing::WithParamInterface<InjectedError> {};

TEST_P(InjectedErrorTest, TheOldFileStaysAndTheScoreIsKept) {
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    WriteAll(file_, FormatRanking(DefaultRanking()));
    // Whatever step fails, the old file must stay in place byte for byte, the temporary one must
    // be gone and the score must live on in memory.
    const CommandRun run = RunChild("register", dir_, Strace(dir_, GetParam().inject));
    ASSERT_TRUE(run.succeeded && Has(run, "done")) << run.output;
    EXPECT_TRUE(Has(run, "untouched=1\n") && Has(run, "kept=1\n") && Has(run, "leftover=0\n")) << run.output;
    EXPECT_TRUE(Has(run, GetParam().logged)) << run.output;
    EXPECT_EQ(ReadAll(file_), FormatRanking(DefaultRanking()));
}

// Without when= every matching call fails, so the save stops at its first one. For openat the
// first call opens the old file for reading, so when=2 strikes the one that creates the temporary
// file.
INSTANTIATE_TEST_SUITE_P(
    Ranking, InjectedErrorTest,
    testing::Values(InjectedError{"write:error=ENOSPC", "cannot write"},
                    InjectedError{"fsync:error=EIO", "cannot sync"},
                    InjectedError{"close:error=ENOSPC:when=2", "cannot close"},  // the first close ends the read
                    InjectedError{"rename:error=EXDEV", "cannot replace"},
                    InjectedError{"openat:error=EROFS:when=2", "Read-only file system"}),
    [](const testing::TestParamInfo<InjectedError>& info) {
        // gtest takes only letters, digits and underscores in a test name, so "fsync:error=EIO"
        // becomes "fsync_error_EIO". The results must stay distinct.
        std::string name = info.param.inject;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// The second fsync is the folder's, after the rename: the save stands, and
// the log says the folder could not be synced.
TEST_F(RankingFileTest, AFolderThatCannotBeSyncedIsLogged) {
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    WriteAll(file_, FormatRanking(DefaultRanking()));
    const CommandRun run = RunChild("register", dir_, Strace(dir_, "fsync:error=EIO:when=2"));
    ASSERT_TRUE(run.succeeded && Has(run, "done")) << run.output;
    EXPECT_TRUE(Has(run, "cannot sync the folder")) << run.output;
    // The rename has already happened by then, so the error must neither undo the save nor bring
    // the old text back.
    EXPECT_EQ(ReadAll(file_), DefaultPlusHero());
}

// Kills the saving child at the n-th call of each system call a save makes, for
// every n until the save completes: each time the file must be whole, old or new.
TEST_F(RankingFileTest, AKillAtAnyStepOfASaveLeavesTheOldOrTheNewFile) {
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    const std::string oldText = FormatRanking(DefaultRanking());
    const std::string newText = DefaultPlusHero();
    int kills = 0, oldSeen = 0, newSeen = 0;
    for (const char* call : {"openat", "write", "fsync", "close", "rename"}) {
        // Ends once n is greater than the number of such calls, as no kill strikes then: with two
        // fsyncs, n = 3 is the run that completes.
        for (int n = 1;; ++n) {
            // Stops the loop if the child fails for some other reason and so never reports "done".
            ASSERT_LT(n, 20) << call << " never let the save finish";
            // Put back each time, since the run before may have saved. A temporary file left by a
            // killed child stays, so the next save also has to cope with that.
            WriteAll(file_, oldText);
            const CommandRun run = RunChild("register", dir_,
                                          Strace(dir_, std::string(call) + ":signal=KILL:when=" + std::to_string(n)));
            const std::string now = ReadAll(file_);
            ASSERT_TRUE(now == oldText || now == newText) << call << " #" << n << " left:\n" << now;
            if (run.succeeded && Has(run, "done")) break;
            // The conditional below yields one of the two counters itself, not a copy, so the
            // increment lands on the one chosen.
            ++kills;
            (now == oldText ? oldSeen : newSeen)++;
        }
    }
    EXPECT_GE(kills, 7);  // at least open, write, two fsyncs, two closes and the rename of the save
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);  // killed after the rename, at the folder's sync
}

}  // namespace
