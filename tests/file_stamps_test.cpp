// A load of a file unchanged since it was last read finds what was made from
// it by the file's stamp, without reading it again; a replaced file, or one
// changed too lately for its stamp to be trusted, is read.
#include "kit/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "archive_fixtures.h"
#include "assets/archive_file_system.h"
#include "assets/font_text.h"
#include "kit/clock.h"
#include "kit/kit.h"
#include "kit/pictures/decoded_pictures.h"
#include "kit/pictures/image_store.h"
#include "kit/sound/sound.h"
#include "tests/font_fixtures.h"
#include "tests/support/png_maker.h"
#include "tests/support/scratch_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector, not an error.
Bytes FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces a file whole, as an install or a save does: the new one is another inode.
void Replace(const std::string& path, const Bytes& bytes) {
    // The new file is written beside the old one, so the rename stays within one folder and swaps
    // the file in whole.
    const std::string next = path + ".next";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is renamed.
    std::ofstream(next, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::filesystem::rename(next, path);
}

// The colour is repeated 32 times, once for each of the 8 * 4 pixels.
Bytes SolidPng(uint32_t argb) { return testpng::Rgba(8, 4, std::vector<uint32_t>(32, argb)); }

// The extra glyph makes the bytes differ from those of BasicFont, so neither the stamp nor the
// contents of the second version can match the first.
tools::FontDescription FontWithOneMoreGlyph() {
    tools::FontDescription font = fonttest::BasicFont();
    font.glyphs.push_back(fonttest::Glyph('S', 5, 3, 2));
    return font;
}

const std::string kSounds = PITAPITA_SOURCE_DIR "/tests/fixtures/sound/";

// One kind of load: its two versions of a file, how to load it, and a count
// that grows whenever the kit makes something afresh from file bytes.
struct LoadKind {
    const char* name;
    // The two must differ in content: the replacement test expects the second to be made afresh,
    // not shared with the first.
    Bytes first, second;
    // Returns a handle, or a negative number when the load fails.
    std::function<int(const std::string&)> load;
    // This is a number of bytes for pictures and tiles and a number of files for sounds and fonts,
    // so tests compare it only with earlier values of itself.
    std::function<size_t()> madeSoFar;
};

// The tiles use the same PNG bytes as the picture, yet their first load is still expected to raise
// the shared count of decoded bytes.
std::vector<LoadKind> Kinds() {
    return {
        {"picture", SolidPng(0xFF102030), SolidPng(0xFFA0B0C0), [](const std::string& p) { return LoadImageFile(p.c_str(), 0); },
         [] { return kit::DecodedPictureBytes(); }},
        {"tiles", SolidPng(0xFF102030), SolidPng(0xFFA0B0C0),
         [](const std::string& p) {
             int tiles[2];
             // Two tiles of 4x4, side by side, fill the 8x4 picture. The call reports success as 0
             // and puts the handles in the array, so the first handle or -1 is returned to match
             // the other kinds.
             return LoadImageTiles(p.c_str(), 2, 2, 1, 4, 4, tiles, 0, 0, 0) == 0 ? tiles[0] : -1;
         },
         [] { return kit::DecodedPictureBytes(); }},
        {"sound", FileBytes(kSounds + "beep_300ms_48k.mp3"), FileBytes(kSounds + "tone_500ms_440hz_44k.mp3"),
         [](const std::string& p) { return LoadSoundFile(p.c_str(), 1, -1); }, [] { return kit::SoundFilesDecoded(); }},
        {"font", fonttest::Bytes(fonttest::BasicFont()), fonttest::Bytes(FontWithOneMoreGlyph()),
         [](const std::string& p) { return LoadFontFile(p.c_str(), 0); }, [] { return kit::FontFilesParsed(); }},
    };
}

class FileStamps : public testing::Test {
protected:
    void SetUp() override {
        kit::UseVirtualClock(1000);
        kit::StartAudio(false);
        Forget();
        // With no waiting time a file written a moment ago already has a stamp. Under the default
        // the files these tests write would count as too fresh, and each load would read them.
        kit::SetFreshFileSeconds(0);
    }
    void TearDown() override {
        // These settings belong to the whole program, so they are put back for the tests that
        // follow.
        kit::SetFreshFileSeconds(kit::kDefaultFreshFileSeconds);
        Forget();
        kit::UseRealClock();
    }
    // Releasing the handles is not enough, since what was made from a file may be kept for a later
    // load. Taking each budget to zero empties its store, and the second call restores the normal
    // limit. Without this, a test could find things made by an earlier one, and its counts would
    // not grow.
    static void Forget() {
        ReleaseAllImages();
        ReleaseAllSounds();
        ReleaseAllFonts();
        kit::SetDecodedPictureBudget(0);
        kit::SetDecodedPictureBudget(size_t{256} << 20);
        kit::SetDecodedSoundBudget(0);
        kit::SetDecodedSoundBudget(kit::kDefaultDecodedSoundBudget);
        kit::SetParsedFontBudget(0);
        kit::SetParsedFontBudget(kit::kDefaultParsedFontBudget);
    }
};

TEST_F(FileStamps, AnUnchangedFileIsNotReadAgainAndAReplacedOneIsReadAndMadeAfresh) {
    for (const LoadKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const std::string path = testscratch::Path(std::string("stamped-") + kind.name);
        Replace(path, kind.first);
        // The counters run on through the whole program, so each kind is measured from where they
        // stand now.
        const size_t reads = kit::FilesRead(), made = kind.madeSoFar();
        ASSERT_GE(kind.load(path), 0);
        EXPECT_EQ(kit::FilesRead(), reads + 1);
        const size_t madeFirst = kind.madeSoFar();
        EXPECT_GT(madeFirst, made);

        // Neither counter may move: the stamp alone has to lead to what the first load made.
        ASSERT_GE(kind.load(path), 0);
        EXPECT_EQ(kit::FilesRead(), reads + 1) << "an unchanged file was read again";
        EXPECT_EQ(kind.madeSoFar(), madeFirst);

        // The path stays the same and only the file behind it changes. That costs one more read,
        // reads + 2 in all, and the load after it costs none because the new file's stamp is known
        // by then.
        Replace(path, kind.second);
        ASSERT_GE(kind.load(path), 0);
        EXPECT_EQ(kit::FilesRead(), reads + 2) << "a replaced file was not read";
        EXPECT_GT(kind.madeSoFar(), madeFirst) << "a replaced file was taken for the old one";
        ASSERT_GE(kind.load(path), 0);
        EXPECT_EQ(kit::FilesRead(), reads + 2);
    }
}

TEST_F(FileStamps, AFileChangedLatelyIsReadEveryTimeYetSharesWhatWasMade) {
    // Undoes the zero from SetUp, so files written here are too fresh to be stamped.
    kit::SetFreshFileSeconds(kit::kDefaultFreshFileSeconds);
    for (const LoadKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const std::string path = testscratch::Path(std::string("fresh-") + kind.name);
        Replace(path, kind.first);
        // An empty stamp means that the file cannot be recognised without reading it.
        EXPECT_EQ(kit::FileStamp(path.c_str()), "");
        ASSERT_GE(kind.load(path), 0);
        // The counts start after the first load, which had to make the thing. The second load
        // reads the file again, finds the same contents and makes nothing new.
        const size_t reads = kit::FilesRead(), made = kind.madeSoFar();
        ASSERT_GE(kind.load(path), 0);
        EXPECT_EQ(kit::FilesRead(), reads + 1);
        EXPECT_EQ(kind.madeSoFar(), made);
    }
}

TEST_F(FileStamps, ARewrittenPictureShowsItsNewPixels) {
    const std::string path = testscratch::Path("rewritten-stamped.png");
    Replace(path, SolidPng(0xFF102030));
    // This handle stays in use while the file is replaced twice, and must go on showing the old
    // pixels.
    const int before = LoadImageFile(path.c_str(), 0);
    Replace(path, SolidPng(0xFFA0B0C0));
    const int after = LoadImageFile(path.c_str(), 0);
    ASSERT_NE(before, -1);
    ASSERT_NE(after, -1);
    // A colour row holds no alpha, so 0xFF102030 is read back as 0x102030.
    EXPECT_EQ(kit::FindImage(before)->ColourRow(0)[0], 0x102030u);
    EXPECT_EQ(kit::FindImage(after)->ColourRow(0)[0], 0xA0B0C0u);
    // The old stamp no longer names the old pixels: the file went back, and is read.
    Replace(path, SolidPng(0xFF102030));
    const int back = LoadImageFile(path.c_str(), 0);
    ASSERT_NE(back, -1);
    EXPECT_EQ(kit::FindImage(back)->ColourRow(0)[0], 0x102030u);
}

class ArchiveStamps : public FileStamps {
protected:
    // The constructor runs before SetUp and so before the waiting time is set. That does no harm,
    // as the archive is only written here; it gets its stamp when a test first asks for a member.
    ArchiveStamps() {
        files.SetExtension("resource");
        files.SetKeyText(std::string(archive_fixtures::kKey));
        files.SetDefaultKeyText(archive_fixtures::kDefaultKey);
        folder.Put("Resource.resource", archive_fixtures::Write(archive_fixtures::GameLikeTree(), archive_fixtures::Options()));
    }
    std::string Stamp(const std::string& relative) { return files.Stamp(folder / relative); }

    // Declared before files, so it is destroyed after it and the folder outlives the file system
    // that reads from it.
    archive_fixtures::ScratchFolder folder;
    assets::ArchiveFileSystem files;
};

TEST_F(ArchiveStamps, AMemberIsStampedByItsArchiveAndAnyLooseFileItCouldGiveWayTo) {
    const std::string title = Stamp("Resource/Images/Scene/title.png");
    ASSERT_NE(title, "");
    // Names are matched without regard to case, so both spellings lead to one member and one
    // stamp.
    EXPECT_EQ(Stamp("Resource/Images/Scene/Title.png"), title);
    // Members of one archive still need stamps of their own, or one could be taken for another.
    EXPECT_NE(Stamp("Resource/Sounds/cursor_move.mp3"), title);
    EXPECT_NE(Stamp("Resource/Sounds/cursor_move.mp3"), "");
    EXPECT_EQ(Stamp("Resource/Images/nowhere.png"), "");

    // A damaged member gives way to a loose file of the same name: a change there counts.
    folder.Put("Resource/Images/Scene/title.png", archive_fixtures::TextBytes(50, 99));
    const std::string withLoose = Stamp("Resource/Images/Scene/title.png");
    EXPECT_NE(withLoose, title);
    // The archive is untouched here; the loose file alone has to change the stamp.
    Replace(folder / "Resource/Images/Scene/title.png", archive_fixtures::TextBytes(50, 98));
    EXPECT_NE(Stamp("Resource/Images/Scene/title.png"), withLoose);
}

TEST_F(ArchiveStamps, AReplacedArchiveGivesItsMembersOtherStamps) {
    const std::string before = Stamp("Resource/Images/Scene/title.png");
    ASSERT_NE(before, "");
    // Written from the same tree and options, so the stamp has to follow the file itself and not
    // what it holds.
    Replace(folder / "Resource.resource", archive_fixtures::Write(archive_fixtures::GameLikeTree(), archive_fixtures::Options()));
    // An archive that is still open keeps the stamp it was opened with; closing it makes the next
    // call open the new file.
    files.CloseUnusedArchives();
    const std::string after = Stamp("Resource/Images/Scene/title.png");
    EXPECT_NE(after, "");
    EXPECT_NE(after, before);
}

TEST_F(ArchiveStamps, MembersOfAnArchiveOpenedFreshHaveNoStamp) {
    kit::SetFreshFileSeconds(kit::kDefaultFreshFileSeconds);
    EXPECT_EQ(Stamp("Resource/Images/Scene/title.png"), "");
    kit::SetFreshFileSeconds(0);
    // Still the archive opened while fresh: its members stay unstamped until it is opened again.
    EXPECT_EQ(Stamp("Resource/Images/Scene/title.png"), "");
    // The reopened archive is judged by the waiting time now in force, which is zero, so its
    // members get stamps.
    files.CloseUnusedArchives();
    EXPECT_NE(Stamp("Resource/Images/Scene/title.png"), "");
}

}  // namespace
