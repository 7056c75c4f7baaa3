/*
 * Runs the asset tool in process: each test hands RunTool the words of a command line and checks
 * the exit code, the two output texts or the files left in a scratch folder. Most tests start from
 * the fixture's game-like tree under "in", pack it, and then list, extract or cat the archive. One
 * test also opens the archive through ArchiveFileSystem, and another writes an archive itself and
 * edits its bytes before the tool sees it. The exit codes expected are 0 for success, 1 for a
 * failure met while working on the files, and 2 for a command line or setting that is refused.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "archive_fixtures.h"
#include "assets/archive_file_system.h"
#include "tools/asset_commands.h"
#include "tools/codec_block_writer.h"
#include "tests/support/env_setting.h"

namespace {

using namespace archive_fixtures;

struct ToolRun {
    int code;
    std::string out, err;
};

// String streams stand in for the console, so a test can tell what went to out from what went to
// err. The key check sits here so that it covers each run, failing ones included. It is an EXPECT
// because an ASSERT cannot be used in a function that returns a value.
ToolRun RunTool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    tools::CommandIo io{out, err};
    ToolRun run;
    run.code = tools::RunAssetTool(args, io);
    run.out = out.str();
    run.err = err.str();
    // The build's key never shows (its default key text is a word of the tool's own name).
    EXPECT_EQ((run.out + run.err).find(PITAPITA_ARCHIVE_KEY), std::string::npos);
    return run;
}

Bytes ReadBytes(const std::string& path) {
    const std::string text = ScratchFolder::ReadText(path);
    return Bytes(text.begin(), text.end());
}

class AssetToolTest : public ::testing::Test {
protected:
    // Writes each file of GameLikeTree under "in", then adds an empty folder. Put takes a file's
    // path, so that folder is made by putting a file into it and removing the file again.
    void SetUp() override {
        std::vector<std::pair<std::string, Bytes>> files;
        Flatten(GameLikeTree(), "", &files);
        for (const auto& [path, content] : files) folder.Put("in/" + path, content);
        folder.Put("in/Images/empty_folder/.keep", {});
        std::filesystem::remove(folder.path / "in/Images/empty_folder/.keep");
    }
    // GoogleTest makes a new fixture object for each test, so no test sees the archives or output
    // of another.
    ScratchFolder folder;
};

// ソ, 表 and 能 end in byte 0x5C in code page 932: no path may be cut there,
// at any depth, in packing, listing, extracting or reading.
TEST(AssetToolCodePage932, NamesWhoseSecondByteIs0x5CRoundTrip) {
    ScratchFolder folder;
    // 十 ends in 0x5C as well. That byte is the ASCII backslash, so a split made byte by byte would
    // cut ソ (0x83 0x5C) into a stray 0x83 and an empty rest. The rows put such characters at the
    // start, the middle and the end of names, and in folders as well as files.
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"表.bin", TextBytes(100, 1)},
        {"ソフト表/能力.txt", TextBytes(200, 2)},
        {"ソ/表/能/十.bin", TextBytes(300, 3)},
        {"ソ/a表b/ソ", TextBytes(50, 4)},
    };
    for (const auto& [path, content] : files) folder.Put("in/" + path, content);
    const std::string archive = folder / "x.resource";
    ToolRun pack = RunTool({"pack", folder / "in", archive, "--code-page", "932"});
    ASSERT_EQ(pack.code, 0) << pack.err;

    ToolRun list = RunTool({"list", archive});
    ASSERT_EQ(list.code, 0) << list.err;
    for (const auto& [path, content] : files) EXPECT_NE(list.out.find(path), std::string::npos) << list.out;

    ToolRun extract = RunTool({"extract", archive, folder / "out"});
    ASSERT_EQ(extract.code, 0) << extract.err;
    for (const auto& [path, content] : files) {
        EXPECT_EQ(ReadBytes(folder / ("out/" + path)), content) << path;
        std::string backslashed = path;
        // Each search starts at the slash just replaced, which no longer matches, so the loop
        // moves on and ends. Working on bytes is right here because UTF-8 never uses 0x2F inside a
        // longer character.
        for (size_t at = backslashed.find('/'); at != std::string::npos; at = backslashed.find('/', at))
            backslashed[at] = '\\';
        // cat has to find the member under forward slashes, backslashes and a leading slash alike.
        for (const std::string& asked : {path, backslashed, "/" + path}) {
            ToolRun cat = RunTool({"cat", archive, asked});
            ASSERT_EQ(cat.code, 0) << asked << ": " << cat.err;
            EXPECT_EQ(Bytes(cat.out.begin(), cat.out.end()), content) << asked;
        }
    }
}

// A game that sets no key reads its archives with the default key text; the
// tool packs and reads such archives with --no-key.
TEST_F(AssetToolTest, NoKeyPacksAndReadsTheArchiveOfAGameThatSetsNoKey) {
    const std::string archive = folder / "Resource.resource";
    ToolRun pack = RunTool({"pack", folder / "in", archive, "--no-key"});
    ASSERT_EQ(pack.code, 0) << pack.err;

    assets::ArchiveFileSystem game;
    game.SetExtension("resource");
    game.SetKeyText(std::nullopt);
    game.SetDefaultKeyText(PITAPITA_ARCHIVE_DEFAULT_KEY_TEXT);
    // The scratch folder holds no folder named Resource, only Resource.resource, so this open can
    // succeed only if the path's first part is taken as the archive. IsArchive then confirms where
    // the file came from.
    const assets::FileHandle h = game.Open(folder / "Resource/Images/Scene/Title.png");
    ASSERT_NE(h, assets::kNoFile);
    EXPECT_EQ(game.IsArchive(h), 1);
    Bytes read(size_t(game.Size(h)));
    EXPECT_EQ(game.Read(read.data(), 1, read.size(), h), int64_t(read.size()));
    game.Close(h);
    // TextBytes(3000, 1) is what the tree holds for this picture; the same arguments give the same
    // bytes again, so the tests need not keep a copy.
    EXPECT_EQ(read, TextBytes(3000, 1));

    EXPECT_NE(RunTool({"list", archive}).code, 0) << "this build's key does not open it";
    ToolRun list = RunTool({"list", archive, "--no-key"});
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_NE(list.out.find("7 members"), std::string::npos) << list.out;
    ToolRun cat = RunTool({"cat", archive, "Images/Scene/Title.png", "--no-key"});
    ASSERT_EQ(cat.code, 0) << cat.err;
    EXPECT_EQ(Bytes(cat.out.begin(), cat.out.end()), TextBytes(3000, 1));
    ToolRun extract = RunTool({"extract", archive, folder / "out", "--no-key"});
    ASSERT_EQ(extract.code, 0) << extract.err;
    EXPECT_EQ(ReadBytes(folder / "out/Images/Scene/Title.png"), TextBytes(3000, 1));

    // The two options contradict each other, so the command line itself is refused, with code 2,
    // although the archive is there and readable.
    ToolRun both = RunTool({"list", archive, "--no-key", "--key", "x"});
    EXPECT_EQ(both.code, 2);
    EXPECT_NE(both.err.find("cannot go together"), std::string::npos) << both.err;
}

TEST_F(AssetToolTest, PackListExtractAndCatRoundTrip) {
    const std::string archive = folder / "Resource.resource";
    ToolRun pack = RunTool({"pack", folder / "in", archive});
    ASSERT_EQ(pack.code, 0) << pack.err;
    // The tree has 7 files and 7 folders, yet list speaks of 7 members below: folders are listed
    // but not counted as members.
    EXPECT_NE(pack.out.find("7 files in 7 folders"), std::string::npos) << pack.out;

    ToolRun list = RunTool({"list", archive});
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_NE(list.out.find("Images/Scene/Title.png"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("Images/empty_folder/"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("7 members"), std::string::npos) << list.out;

    ToolRun extract = RunTool({"extract", archive, folder / "out"});
    ASSERT_EQ(extract.code, 0) << extract.err;
    std::vector<std::pair<std::string, Bytes>> files;
    Flatten(GameLikeTree(), "", &files);
    for (const auto& [path, content] : files) EXPECT_EQ(ReadBytes(folder / ("out/" + path)), content) << path;
    // The empty folder has no file in the list compared above, so it needs a check of its own.
    EXPECT_TRUE(std::filesystem::is_directory(folder.path / "out/Images/empty_folder"));

    // The stored name is Images/Scene/Title.png: the lookup has to ignore case and take both
    // separators, even mixed in one path.
    ToolRun cat = RunTool({"cat", archive, "images\\SCENE/title.PNG"});
    ASSERT_EQ(cat.code, 0) << cat.err;
    EXPECT_EQ(Bytes(cat.out.begin(), cat.out.end()), TextBytes(3000, 1));
}

TEST_F(AssetToolTest, PackOptionsMakeArchivesThatReadBack) {
    // One option set for each round. The member read back is 12000 bytes of noise, well above the
    // 1 KB given to --huffman-kb.
    const std::vector<std::vector<std::string>> optionSets = {
        {"--no-lz", "--no-huffman"}, {"--huffman-kb", "1"}, {"--no-scramble"}, {"--code-page", "932"},
        {"--key", "my_own_key.png", "--default-key", "12345678"}};
    for (const std::vector<std::string>& options : optionSets) {
        // Each round writes to the same name, so pack also has to replace an archive that is
        // already there.
        const std::string archive = folder / "Other.resource";
        std::vector<std::string> packArgs = {"pack", folder / "in", archive};
        packArgs.insert(packArgs.end(), options.begin(), options.end());
        ASSERT_EQ(RunTool(packArgs).code, 0) << options[0];
        std::vector<std::string> catArgs = {"cat", archive, "Sounds/Cursor_Move.mp3"};
        // Only the keys must be given again to read. The other sets are not repeated to cat, which
        // has to find out from the archive itself how it was packed.
        if (options[0] == "--key") catArgs.insert(catArgs.end(), options.begin(), options.end());
        ToolRun cat = RunTool(catArgs);
        ASSERT_EQ(cat.code, 0) << options[0] << ": " << cat.err;
        EXPECT_EQ(Bytes(cat.out.begin(), cat.out.end()), NoiseBytes(12000, 4)) << options[0];
    }
}

TEST_F(AssetToolTest, DecodeWritesTheBlocksBytes) {
    const Bytes text = TextBytes(5000, 3);
    // The block comes from the encoder directly, with no archive around it, so this tests the
    // decode command alone.
    folder.Put("block.bin", tools::EncodeCodecBlock(text.data(), text.size()));
    ASSERT_EQ(RunTool({"decode", "codec", folder / "block.bin", folder / "block.out"}).code, 0);
    EXPECT_EQ(ReadBytes(folder / "block.out"), text);
}

TEST_F(AssetToolTest, FailuresGiveAMessageAndTheirExitCode) {
    const std::string archive = folder / "Resource.resource";
    ASSERT_EQ(RunTool({"pack", folder / "in", archive}).code, 0);
    // An intact archive with its last ten bytes cut off, so the start of the file still looks
    // right and the damage has to be noticed further on.
    Bytes damaged = ReadBytes(archive);
    damaged.resize(damaged.size() - 10);
    folder.Put("Damaged.resource", damaged);
    folder.Put("noise.bin", NoiseBytes(100, 1));
    // One command line, the exit code it must end with, and a piece of text that must appear in
    // err.
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // The rows with code 2 can be judged from the arguments alone; those with code 1 need a look
    // at the files. Images/Scene does exist in the archive, but as a folder, so cat still reports
    // no member. The value 255 lies just past the end of the range 1 to 254.
    const Case cases[] = {
        {{}, 2, "usage"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"list"}, 2, "wrong number of arguments"},
        {{"list", archive, "--frob"}, 2, "unknown option --frob"},
        {{"list", archive, "--key"}, 2, "--key needs a value"},
        {{"list", folder / "absent.resource"}, 1, "No such file"},
        {{"list", folder / "Damaged.resource"}, 1, "damaged"},
        {{"list", folder / "noise.bin"}, 1, "not a version-8 archive"},
        {{"list", folder / "in"}, 1, "extension"},
        {{"list", archive, "--key", "wrong_key_here"}, 1, "key"},
        {{"cat", archive, "Images/absent.png"}, 1, "no member Images/absent.png"},
        {{"cat", archive, "Images/Scene"}, 1, "no member"},
        {{"extract", folder / "Damaged.resource", folder / "x"}, 1, "damaged"},
        {{"pack", folder / "absent", folder / "x.resource"}, 1, "No such file"},
        {{"pack", folder / "in", folder / "x.resource", "--huffman-kb", "255"}, 2, "1 to 254"},
        {{"pack", folder / "in", folder / "x.resource", "--code-page", "1252"}, 2, "932 or 65001"},
        {{"decode", "zip", folder / "noise.bin", folder / "x"}, 2, "'codec' or 'huffman'"},
        {{"decode", "codec", folder / "noise.bin", folder / "x"}, 1, "noise.bin"},
        {{"decode", "huffman", folder / "noise.bin", folder / "x"}, 1, "noise.bin"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(c.args);
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        EXPECT_EQ(run.code, c.code) << joined << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << joined << "\n" << run.err;
    }
    // Several rows name "x" as their output. All of them fail, and none may leave it behind.
    EXPECT_FALSE(std::filesystem::exists(folder.path / "x"));
}

// Sets the access and the modification time to the same whole second. An ASSERT here leaves only
// this helper, not the test that called it.
void SetFileTime(const std::filesystem::path& path, int64_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A checkout gives every file the time it was made at, and a file system
// lists a folder in an order of its own: with SOURCE_DATE_EPOCH, two copies
// of one folder made at different times and in opposite orders pack the same.
TEST_F(AssetToolTest, PackWithSourceDateEpochIsTheSameForEveryCopyOfAFolder) {
    namespace fs = std::filesystem;
    std::vector<fs::path> paths;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder.path / "in"))
        paths.push_back(fs::relative(e.path(), folder.path / "in"));
    // Sorted, a folder comes before what it holds, so walking the list backwards reaches the
    // contents first.
    std::sort(paths.begin(), paths.end());
    ASSERT_GT(paths.size(), 3u);
    // The copy is made in the opposite order, each entry written before its parent folder is filled.
    for (auto p = paths.rbegin(); p != paths.rend(); ++p) {
        const fs::path from = folder.path / "in" / *p, to = folder.path / "copy" / *p;
        // For a file the parent folders are made first, since copy_file does not create them;
        // create_directories does nothing where they already exist.
        fs::create_directories(fs::is_directory(from) ? to : to.parent_path());
        if (!fs::is_directory(from)) fs::copy_file(from, to);
    }
    const fs::path old = paths.back();  // a file: its time lies before the epoch and stays its own
    ASSERT_FALSE(fs::is_directory(folder.path / "in" / old)) << old;
    // The times are set only after all copying, because adding an entry to a folder changes that
    // folder's own time. 1800000000 and 1900000000 both lie after the 1700000000 set below, so
    // pack must bring both down to it. The one file set to 1600000000 lies before it and must keep
    // its time.
    for (const fs::path& p : paths) {
        SetFileTime(folder.path / "in" / p, 1800000000);
        SetFileTime(folder.path / "copy" / p, 1900000000);
    }
    SetFileTime(folder.path / "in" / old, 1600000000);
    SetFileTime(folder.path / "copy" / old, 1600000000);

    {
        // A value inherited from the surrounding environment would make the two archives equal and
        // fail the comparison below. That the archives differ here shows that the later match
        // comes from the variable.
        EnvSetting unset("SOURCE_DATE_EPOCH", std::nullopt);
        ASSERT_EQ(RunTool({"pack", folder / "in", folder / "a.resource"}).code, 0);
        ASSERT_EQ(RunTool({"pack", folder / "copy", folder / "b.resource"}).code, 0);
        EXPECT_NE(ReadBytes(folder / "a.resource"), ReadBytes(folder / "b.resource")) << "the files' own times are kept";
    }
    EnvSetting epoch("SOURCE_DATE_EPOCH", "1700000000");  // 2023-11-14 22:13:20 UTC
    ASSERT_EQ(RunTool({"pack", folder / "in", folder / "a.resource"}).code, 0);
    ASSERT_EQ(RunTool({"pack", folder / "copy", folder / "b.resource"}).code, 0);
    EXPECT_EQ(ReadBytes(folder / "a.resource"), ReadBytes(folder / "b.resource"));

    const ToolRun list = RunTool({"list", folder / "a.resource"});
    ASSERT_EQ(list.code, 0) << list.err;
    std::istringstream lines(list.out);
    int listed = 0;
    for (std::string line; std::getline(lines, line);) {
        // Only lines that show a date count: two spaces and then a year beginning with 20.
        // Headings and totals are passed over.
        if (line.find("  20") == std::string::npos) continue;
        ++listed;
        // Local calendar time: the day may be one either side of the UTC day.
        const bool isOld = line.size() > old.string().size() &&
                           line.compare(line.size() - old.string().size(), std::string::npos, old.string()) == 0;
        // 1600000000 is 2020-09-13 in UTC and 1700000000 is 2023-11-14. Leaving off the day's last
        // digit accepts the 10th to the 19th, which covers a day's shift either way.
        EXPECT_NE(line.find(isOld ? "2020-09-1" : "2023-11-1"), std::string::npos) << line;
    }
    // Files and folders must each have had one dated line; without this count, a list with no
    // dates would pass the loop unnoticed.
    EXPECT_EQ(listed, int(paths.size()));
}

TEST_F(AssetToolTest, PackRefusesASourceDateEpochThatIsNoTime) {
    // Words, a negative number and an exponent are refused, and so is the last value, whose twenty
    // nines do not fit in 64 bits.
    for (const char* value : {"", "soon", "-5", "17e8", "99999999999999999999"}) {
        EnvSetting epoch("SOURCE_DATE_EPOCH", value);
        const ToolRun run = RunTool({"pack", folder / "in", folder / "x.resource"});
        EXPECT_EQ(run.code, 2) << "'" << value << "'";
        EXPECT_NE(run.err.find("SOURCE_DATE_EPOCH"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path / "x.resource"));
}

TEST_F(AssetToolTest, EveryCommandHasHelp) {
    EXPECT_EQ(RunTool({"--help"}).code, 0);
    const ToolRun version = RunTool({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "pitapita-assets 1.0.0\n");
    // Goes through the tool's own table, so a command added there is tested here without a change.
    // Help that was asked for goes to out with code 0, while the usage shown for an empty command
    // line goes to err with code 2.
    for (size_t i = 0; i < tools::kAssetCommandCount; ++i) {
        const ToolRun run = RunTool({tools::kAssetCommands[i].name, "--help"});
        EXPECT_EQ(run.code, 0) << tools::kAssetCommands[i].name;
        EXPECT_NE(run.out.find(std::string("usage: pitapita-assets ") + tools::kAssetCommands[i].name),
                  std::string::npos);
    }
}

TEST_F(AssetToolTest, AnArchiveNameThatCouldEscapeTheFolderIsRefused) {
    // A single member, with neither scrambling nor a packed table, so that the name can be found
    // and overwritten in the finished bytes.
    tools::ArchiveNode tree = Folder("", {File("ok.txt", TextBytes(5, 1))});
    tools::ArchiveWriteOptions options = Options();
    options.scramble = false;
    options.packTable = false;
    Bytes archive = Write(tree, options);
    // Rename the member: "X" for lookups, "../x" as stored (and so as extracted).
    const assets::ArchiveHeader header = assets::ParseArchiveHeader(archive.data());
    const uint64_t files = header.tableStart + header.fileTableOffset;
    // The member is the second entry of the file table, one kFileEntrySize past its start. Its
    // name offset counts from tableStart, not from the start of the archive.
    const uint64_t name = assets::ParseFileEntry(archive.data() + files + assets::kFileEntrySize).nameOffset;
    const uint8_t record[] = {1, 0, 'X', 0, 'X', 0, 0, 0, '.', '.', '/', 'x', 0};
    // The new record is written over the old one in place, so the archive keeps its length and its
    // other offsets stay valid.
    std::copy(record, record + sizeof record, archive.begin() + std::ptrdiff_t(header.tableStart + name));
    folder.Put("Evil.resource", archive);
    const ToolRun run = RunTool({"extract", folder / "Evil.resource", folder / "out", "--key", kKey});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("unsafe name"), std::string::npos) << run.err;
    // This is where "out/../x" would have ended up.
    EXPECT_FALSE(std::filesystem::exists(folder.path / "x"));
}

}  // namespace
