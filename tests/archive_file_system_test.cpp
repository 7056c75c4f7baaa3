/*
 * Tests reading game files through archives that stand in for folders: Resource.resource answers
 * for paths under Resource, and loose files fill the gaps. The fixture writes archives and loose
 * copies into a scratch folder, then opens full paths through one ArchiveFileSystem. Contents
 * differ in length or bytes between sources, so comparing what was read tells which source
 * answered. The last test takes the same route through the kit's own file reading.
 */
#include "assets/archive_file_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "archive_fixtures.h"
#include "kit/files.h"
#include "kit/kit.h"

namespace {

using namespace archive_fixtures;

class ArchiveFileSystemTest : public ::testing::Test {
protected:
    // The extension and both keys are set before a test opens anything; the archives are written
    // with matching options unless a test changes them.
    ArchiveFileSystemTest() {
        files.SetExtension("resource");
        files.SetKeyText(std::string(kKey));
        files.SetDefaultKeyText(kDefaultKey);
    }

    // The archive holds Images/Scene/Title.png with other bytes than the loose
    // copy, so a read shows where it came from.
    void PutGameFolder(const std::string& archiveName = "Resource.resource",
                       const tools::ArchiveWriteOptions& options = Options()) {
        folder.Put("Resource/Images/Scene/title.png", TextBytes(50, 99));
        folder.Put("Resource/Images/loose_only.png", TextBytes(60, 98));
        folder.Put(archiveName, Write(GameLikeTree(), options));
    }

    Bytes ReadAll(const std::string& path, int* isArchive = nullptr) {
        const assets::FileHandle h = files.Open(path);
        // A lone '-' marks a failed open, which keeps it apart from an empty file. isArchive is
        // then left untouched, so tests start it at -1.
        if (h == assets::kNoFile) return Bytes{'-'};
        if (isArchive) *isArchive = files.IsArchive(h);
        Bytes bytes(size_t(files.Size(h)));
        EXPECT_EQ(files.Read(bytes.data(), 1, bytes.size(), h), int64_t(bytes.size()));
        EXPECT_EQ(files.Close(h), 0);
        return bytes;
    }

    // Members are destroyed in reverse order, so files goes first, while folder still exists.
    ScratchFolder folder;
    assets::ArchiveFileSystem files;
};

// Letter case varies in the archive's own name, in the folders and in the member, and one path
// uses backslashes. The loose title.png has 50 bytes, so 3000 can only come from the archive.
TEST_F(ArchiveFileSystemTest, TheArchiveMemberWinsWhateverTheLetterCase) {
    PutGameFolder("resource.RESOURCE");
    int isArchive = -1;
    EXPECT_EQ(ReadAll(folder / "Resource/Images/Scene/Title.png", &isArchive), TextBytes(3000, 1));
    EXPECT_EQ(isArchive, 1);
    EXPECT_EQ(ReadAll(folder / "resource/images/scene/title.png"), TextBytes(3000, 1));
    EXPECT_EQ(ReadAll(folder / "Resource\\Sounds\\cursor_move.MP3"), NoiseBytes(12000, 4));
}

TEST_F(ArchiveFileSystemTest, MissingMembersFallBackToLooseFiles) {
    PutGameFolder();
    int isArchive = -1;
    EXPECT_EQ(ReadAll(folder / "Resource/Images/loose_only.png", &isArchive), TextBytes(60, 98));
    EXPECT_EQ(isArchive, 0);
    EXPECT_EQ(files.Open(folder / "Resource/Images/nowhere.png"), assets::kNoFile);
}

// The root holds a file called MISSING beside title.png. A lookup that took the file for the
// folder, or skipped the unknown folder, would wrongly find something; the second read shows that
// the archive itself works.
TEST_F(ArchiveFileSystemTest, AMissingMiddleFolderIsNotLookedUpAsAFile) {
    tools::ArchiveNode tree = Folder("", {File("MISSING", TextBytes(5, 1)), File("title.png", TextBytes(7, 2))});
    folder.Put("Resource.resource", Write(tree, Options()));
    EXPECT_EQ(files.Open(folder / "Resource/Missing/title.png"), assets::kNoFile);
    EXPECT_EQ(ReadAll(folder / "Resource/title.png"), TextBytes(7, 2));
}

TEST_F(ArchiveFileSystemTest, ADamagedArchiveIsPassedOverAndTheWalkGoesDeeper) {
    folder.Put("Resource.resource", Bytes{'D', 'X', 9, 0, 1, 2, 3});  // version 9
    // This archive stands for Resource/Images, so its tree starts at Scene. It is reached only
    // because the broken one a level higher is skipped instead of ending the search.
    tools::ArchiveNode images = Folder("", {Folder("Scene", {File("Title.png", TextBytes(11, 3))})});
    folder.Put("Resource/Images.resource", Write(images, Options()));
    EXPECT_EQ(ReadAll(folder / "Resource/Images/Scene/Title.png"), TextBytes(11, 3));
}

TEST_F(ArchiveFileSystemTest, AWronglyKeyedArchiveIsPassedOver) {
    tools::ArchiveWriteOptions options = Options();
    // With the wrong key the archive can't answer, so the 50 loose bytes come back. They are
    // stored as title.png and asked for as Title.png, so loose files are matched without regard to
    // case as well.
    options.keyText = "some_other_key";
    PutGameFolder("Resource.resource", options);
    int isArchive = -1;
    EXPECT_EQ(ReadAll(folder / "Resource/Images/Scene/Title.png", &isArchive), TextBytes(50, 99));
    EXPECT_EQ(isArchive, 0);
}

TEST_F(ArchiveFileSystemTest, TheOutermostArchiveWinsAndDeeperOnesAreNeverLookedAt) {
    // Game.resource stands for the folder Game, so its tree begins with Resource. Three sources
    // have different sizes: 13 bytes in the outer archive, 3000 for the same picture in the inner
    // one, and 21 for the loose sound.
    tools::ArchiveNode outer =
        Folder("", {Folder("Resource", {Folder("Images", {Folder("Scene", {File("Title.png", TextBytes(13, 4))})})})});
    folder.Put("Game.resource", Write(outer, Options()));
    folder.Put("Game/Resource.resource", Write(GameLikeTree(), Options()));
    folder.Put("Game/Resource/Sounds/Cursor_Move.mp3", TextBytes(21, 5));
    EXPECT_EQ(ReadAll(folder / "Game/Resource/Images/Scene/Title.png"), TextBytes(13, 4));
    // Absent from Game.resource: read loose, although Resource.resource has it.
    EXPECT_EQ(ReadAll(folder / "Game/Resource/Sounds/Cursor_Move.mp3"), TextBytes(21, 5));
}

TEST_F(ArchiveFileSystemTest, TheArchiveIsFoundOnceAndThenRemembered) {
    PutGameFolder();
    ReadAll(folder / "Resource/Images/Scene/Title.png");
    // The first read has to look for the archive, so the count is above zero. The later reads
    // include one that falls back to a loose file, and even that must add no probe.
    const uint64_t probes = files.archiveProbes();
    EXPECT_GT(probes, 0u);
    ReadAll(folder / "Resource/Images/cursor.png");
    ReadAll(folder / "Resource/Sounds/Cursor_Move.mp3");
    ReadAll(folder / "Resource/Images/loose_only.png");
    EXPECT_EQ(files.archiveProbes(), probes);
}

TEST_F(ArchiveFileSystemTest, SeekClampsAndTheEndFlagFollowsTheReads) {
    PutGameFolder();
    // One path is read from the archive and the other loose; both must behave alike.
    for (const char* path : {"Resource/Sounds/Cursor_Move.mp3", "Resource/Images/loose_only.png"}) {
        const assets::FileHandle h = files.Open(folder / path);
        ASSERT_NE(h, assets::kNoFile) << path;
        const int64_t size = files.Size(h);
        // The third argument is the origin: 0 the start, 1 the current position, 2 the end.
        // Seeking past the end succeeds and stops at size.
        EXPECT_EQ(files.Seek(h, size + 1000, 0), 0);
        EXPECT_EQ(files.Tell(h), size) << path;
        uint8_t byte;
        // Standing at the end isn't enough to set the flag; it takes a read that finds nothing.
        EXPECT_EQ(files.Eof(h), 0);
        EXPECT_EQ(files.Read(&byte, 1, 1, h), 0);
        EXPECT_EQ(files.Eof(h), -1) << path;
        EXPECT_EQ(files.Seek(h, -1, 2), 0);
        EXPECT_EQ(files.Eof(h), 0) << "a seek clears the end flag";
        EXPECT_EQ(files.Read(&byte, 1, 1, h), 1);
        // The one-byte read left the position at size, so going back 5 gives size - 5. The larger
        // step back stops at 0.
        EXPECT_EQ(files.Seek(h, -5, 1), 0);
        EXPECT_EQ(files.Tell(h), size - 5);
        EXPECT_EQ(files.Seek(h, -100000, 1), 0);
        EXPECT_EQ(files.Tell(h), 0);
        EXPECT_EQ(files.Close(h), 0);
        // A closed handle is refused with -1, by a second Close and by Read.
        EXPECT_EQ(files.Close(h), -1);
        EXPECT_EQ(files.Read(&byte, 1, 1, h), -1);
    }
}

TEST_F(ArchiveFileSystemTest, AnUnpackedMemberReadsTheSameInAnyPieces) {
    tools::ArchiveNode tree = GameLikeTree();
    // Packing is switched off for this member alone, so it is stored as it is. The Put below
    // replaces the archive that PutGameFolder wrote.
    tree.children[1].children[0].lz = tools::Packing::kNever;  // Sounds/Cursor_Move.mp3
    tree.children[1].children[0].huffman = tools::Packing::kNever;
    PutGameFolder();
    folder.Put("Resource.resource", Write(tree, Options()));
    const assets::FileHandle h = files.Open(folder / "Resource/Sounds/Cursor_Move.mp3");
    ASSERT_NE(h, assets::kNoFile);
    const Bytes expected = NoiseBytes(12000, 4);
    Bytes read;
    uint8_t piece[13];
    int64_t n;
    // Starting at 5 leaves 11995 bytes, which is 922 pieces of 13 and a last one of 9, so both an
    // odd start and a short final read are covered.
    files.Seek(h, 5, 0);
    while ((n = files.Read(piece, 1, sizeof piece, h)) > 0) read.insert(read.end(), piece, piece + n);
    EXPECT_EQ(read, Bytes(expected.begin() + 5, expected.end()));
    // Elements: 7 bytes left over as 2 whole elements of 3.
    files.Seek(h, -7, 2);
    EXPECT_EQ(files.Read(piece, 3, 4, h), 2);
    files.Close(h);
}

TEST_F(ArchiveFileSystemTest, ListingShowsStoredNamesAndTheDotEntries) {
    PutGameFolder();
    auto list = [&](const std::string& pattern) {
        std::vector<std::string> names;
        assets::FindRecord record;
        const int find = files.FindFirst(folder / pattern, &record);
        if (find < 0) return names;
        // FindFirst already fills the record, so it is stored before FindNext is asked for more;
        // FindNext returns 0 while there are entries.
        do names.push_back(record.name + (record.fromArchive ? "" : " (loose)"));
        while (files.FindNext(find, &record) == 0);
        EXPECT_EQ(files.FindClose(find), 0);
        return names;
    };
    // Names come back in their stored case although the pattern is in lower case, and the loose
    // title.png isn't listed a second time.
    EXPECT_EQ(list("Resource/images/scene/*"), (std::vector<std::string>{"clear.png", "Title.png", ".", ".."}));
    EXPECT_EQ(list("Resource/*.png"), (std::vector<std::string>{}));
    EXPECT_EQ(list("Resource/S*"), (std::vector<std::string>{"Sounds"}));
    // The archive's top folder lists "." but no "..", unlike Scene above.
    EXPECT_EQ(list("Resource/*"), (std::vector<std::string>{"deep", "Images", "Sounds", "ぴた.txt", "."}));
    EXPECT_EQ(list("Resource/Sounds/?mpty.mp3"), (std::vector<std::string>{"empty.mp3"}));
}

TEST(ArchiveSettings, TheGameReadsThroughTheArchiveOnceTheExtensionIsSet) {
    ScratchFolder folder;
    folder.Put("Resource/Images/Scene/title.png", TextBytes(50, 99));
    tools::ArchiveWriteOptions options;
    options.keyText = PITAPITA_ARCHIVE_KEY;
    options.defaultKeyText = PITAPITA_ARCHIVE_DEFAULT_KEY_TEXT;
    folder.Put("Resource.resource", Write(GameLikeTree(), options));
    char previous[4096];
    ASSERT_TRUE(::getcwd(previous, sizeof previous));
    // The paths below are relative, so the test works from inside the scratch folder and returns
    // to the previous one afterwards.
    ASSERT_EQ(::chdir(folder.path.c_str()), 0);
    Bytes loose, packed;
    // Results are kept in variables and checked after the second chdir, so a failed read can't
    // leave the process in the scratch folder. The loose read must come before the extension is
    // set, because the same path then leads to the archive.
    const bool looseRead = kit::ReadFile("Resource/Images/Scene/Title.png", &loose);
    SetArchiveExtension("resource");
    SetArchiveKey(PITAPITA_ARCHIVE_KEY);
    const bool packedRead = kit::ReadFile("Resource/Images/Scene/Title.png", &packed);
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_TRUE(looseRead && packedRead);
    EXPECT_EQ(loose, TextBytes(50, 99));
    EXPECT_EQ(packed, TextBytes(3000, 1));
}

}  // namespace
