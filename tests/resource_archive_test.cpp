/*
 * Builds small archives in memory from trees of folders and files, opens the resulting bytes and
 * checks what comes back. A tree and its write options go through the archive writer, the bytes
 * are opened as a ResourceArchive, and members are looked up by path and read for comparison with
 * the tree's content. Other tests take path splitting and key making on their own. The damage
 * tests then change or cut good bytes and expect a refusal, a failed read or at least no crash.
 * Tests that patch the tables by offset switch scrambling and table packing off first, so that the
 * file holds the values the parser sees.
 */
#include "assets/resource_archive.h"

#include <gtest/gtest.h>

#include "assets/archive_format.h"
#include "assets/byte_order.h"
#include "archive_fixtures.h"
#include "kit/text/text_codec.h"

namespace {

using namespace archive_fixtures;
using tools::Packing;

// One row of the combination test. The two Packing choices are put on every node of the tree by
// ForceAll, the other settings go into the write options, and the text labels a failure.
struct Variant {
    const char* what;
    bool scramble, packTable;
    Packing lz, huffman;
    uint8_t huffmanKilobytes;
    uint32_t codePage;
};

// Keeps the tree's shape but only the first bytes of each file, for tests that open it thousands of times.
void Shrink(tools::ArchiveNode* node, size_t size) {
    // Only longer content is cut. Without the check, resize would pad shorter files with zeros up
    // to the size.
    if (node->content.size() > size) node->content.resize(size);
    for (tools::ArchiveNode& child : node->children) Shrink(&child, size);
}

// Sets both packing choices on the node and everything below it, replacing what the tree came
// with. It has to run before the tree is written.
void ForceAll(tools::ArchiveNode* node, Packing lz, Packing huffman) {
    node->lz = lz;
    node->huffman = huffman;
    for (tools::ArchiveNode& child : node->children) ForceAll(&child, lz, huffman);
}

TEST(ResourceArchive, EveryFlagAndPackingCombinationReadsBackMemberForMember) {
    const Variant variants[] = {
        {"defaults", true, true, Packing::kAuto, Packing::kAuto, 255, 65001},
        {"unscrambled", false, true, Packing::kAuto, Packing::kAuto, 255, 65001},
        {"table stored unpacked", true, false, Packing::kAuto, Packing::kAuto, 255, 65001},
        {"plain", false, false, Packing::kNever, Packing::kNever, 255, 65001},
        {"LZ only", true, true, Packing::kAlways, Packing::kNever, 255, 65001},
        {"Huffman only", true, true, Packing::kNever, Packing::kAlways, 255, 65001},
        {"both", true, true, Packing::kAlways, Packing::kAlways, 255, 65001},
        {"Huffman limited to 2 KiB ends", true, true, Packing::kNever, Packing::kAlways, 2, 65001},
        {"both, limited to 1 KiB ends", true, false, Packing::kAlways, Packing::kAlways, 1, 65001},
        {"Shift-JIS names", true, true, Packing::kAuto, Packing::kAuto, 255, 932},
    };
    for (const Variant& v : variants) {
        // ForceAll changes the tree in place, so each variant starts from a fresh one.
        tools::ArchiveNode tree = GameLikeTree();
        ForceAll(&tree, v.lz, v.huffman);
        tools::ArchiveWriteOptions options = Options();
        options.scramble = v.scramble;
        options.packTable = v.packTable;
        options.huffmanKilobytes = v.huffmanKilobytes;
        options.codePage = v.codePage;
        std::string why;
        std::shared_ptr<const assets::ResourceArchive> archive = OpenBytes(Write(tree, options), kKey, &why);
        ASSERT_TRUE(archive) << v.what << ": " << why;
        std::vector<std::pair<std::string, Bytes>> files;
        Flatten(tree, "", &files);
        for (const auto& [path, content] : files) {
            std::string spelled;
            // The tree's paths are UTF-8, but a lookup takes bytes in the archive's own code page.
            // For the 932 variant the spelling therefore differs from the path.
            ASSERT_TRUE(kit::EncodeFromUtf8(path, int(v.codePage), &spelled));
            const assets::ArchiveItem* item = archive->FindMember(spelled);
            ASSERT_TRUE(item) << v.what << ": " << path;
            Bytes read;
            ASSERT_TRUE(ReadMember(archive, *item, &read)) << v.what << ": " << path;
            EXPECT_EQ(read, content) << v.what << ": " << path;
        }
    }
}

TEST(ResourceArchive, LookupIgnoresLetterCaseAndTakesEitherSeparator) {
    std::shared_ptr<const assets::ResourceArchive> archive = OpenBytes(Write(GameLikeTree(), Options()));
    ASSERT_TRUE(archive);
    const assets::ArchiveItem* item = archive->FindMember("Images/Scene/Title.png");
    ASSERT_TRUE(item);
    // The comparison is of pointers: each spelling must lead to the very same item, not to one
    // that merely looks equal. One leading separator is accepted.
    for (const char* path : {"images/scene/title.png", "IMAGES\\SCENE\\TITLE.PNG", "/Images/Scene/title.png"})
        EXPECT_EQ(archive->FindMember(path), item) << path;
    EXPECT_EQ(archive->FindMember("Images/Scene"), nullptr) << "a folder is not a member";
    // An empty part inside a path is not skipped, although a leading separator is.
    EXPECT_EQ(archive->FindMember("Images//Scene/Title.png"), nullptr);
    // Paths start at the root; the tail of a longer path finds nothing.
    EXPECT_EQ(archive->FindMember("Scene/Title.png"), nullptr);
}

// A folder whose name ends in 表 (0x95 0x5C) is no trailing separator.
TEST(ResourceArchive, FoldersEndingInA0x5CTrailByteAreFound) {
    // The member's first character also ends in 0x5C (能 is 0x94 0x5C), so a plain search for
    // backslashes would cut the path inside both names.
    tools::ArchiveNode tree = Folder("", {Folder("ソフト表", {File("能力.txt", TextBytes(10, 1))})});
    tools::ArchiveWriteOptions options = Options();
    options.codePage = 932;
    std::shared_ptr<const assets::ResourceArchive> archive = OpenBytes(Write(tree, options));
    ASSERT_TRUE(archive);
    std::string folder, member;
    ASSERT_TRUE(kit::EncodeFromUtf8("ソフト表", 932, &folder));
    ASSERT_TRUE(kit::EncodeFromUtf8("能力.txt", 932, &member));
    // Makes sure the encoded name really ends in the byte of a backslash; otherwise the checks
    // below would prove nothing.
    ASSERT_EQ(folder.back(), '\\');
    EXPECT_GT(archive->FindDirectory(folder), 0);
    // The path now ends in two 0x5C bytes. The first belongs to 表 and must stay, the second is a
    // real separator and is dropped.
    EXPECT_EQ(archive->FindDirectory(folder + "\\"), archive->FindDirectory(folder));
    EXPECT_TRUE(archive->FindMember(folder + "\\" + member));
    EXPECT_TRUE(archive->FindMember(folder + "/" + member));
}

// In code page 932 the format folds trail bytes too: ト (0x83 0x67) is stored
// upper case as エ (0x83 0x47). Archives folded either way must read whole.
TEST(ResourceArchive, NamesFoldedEitherWayAreFound) {
    const tools::ArchiveNode tree =
        Folder("", {Folder("アセット", {File("アセット 6.png", TextBytes(50, 1)), File("bomb.png", TextBytes(60, 2))})});
    std::string folder, member;
    ASSERT_TRUE(kit::EncodeFromUtf8("アセット", 932, &folder));
    ASSERT_TRUE(kit::EncodeFromUtf8("アセット 6.png", 932, &member));
    // The two foldings differ in ッ (0x83 0x62) and ト (0x83 0x67). Folding every byte treats 0x62
    // and 0x67 as "b" and "g" and stores 0x42 and 0x47; the other folding leaves the trail bytes
    // alone. The ASCII "png" becomes "PNG" in both.
    const struct {
        assets::NameFolding folding;
        std::string upperMember;
    } cases[] = {
        {assets::NameFolding::kEveryByte, "\x83\x41\x83\x5A\x83\x42\x83\x47 6.PNG"},
        {assets::NameFolding::kLeadBytesOnly, "\x83\x41\x83\x5A\x83\x62\x83\x67 6.PNG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.folding));
        tools::ArchiveWriteOptions options = Options();
        options.codePage = 932;
        options.folding = c.folding;
        std::shared_ptr<const assets::ResourceArchive> archive = OpenBytes(Write(tree, options));
        ASSERT_TRUE(archive);
        // The lookup is the same for both archives: the caller does not say which folding was
        // used.
        const assets::ArchiveItem* item = archive->FindMember(folder + "/" + member);
        ASSERT_TRUE(item);
        // Shows that the writer really used the folding asked for, so the two rounds do not test
        // the same bytes twice.
        EXPECT_EQ(item->upperName, c.upperMember);
        Bytes content;
        ASSERT_TRUE(ReadMember(archive, *item, &content));
        EXPECT_EQ(content, TextBytes(50, 1));
        // The folder's name holds the same two foldable characters, so folders have to be matched
        // under either folding as well.
        EXPECT_TRUE(archive->FindMember(folder + "\\BOMB.png"));
        EXPECT_GT(archive->FindDirectory(folder), 0);
    }
}

TEST(ArchiveWriter, RefusesTwoNamesThatFoldToTheSameBytes) {
    tools::ArchiveWriteOptions options = Options();
    options.codePage = 932;
    Bytes archive;
    std::string why;
    // Folded, both names become 0x83 0x47 followed by ".PNG", and a lookup could not tell them
    // apart. The writer has to fail and name both files in its reason.
    EXPECT_FALSE(tools::WriteArchive(Folder("", {File("ト.png", {}), File("エ.png", {})}), options, &archive, nullptr, &why));
    EXPECT_NE(why.find("\"ト.png\" and \"エ.png\""), std::string::npos) << why;
    // In different folders, or as UTF-8 (no trail byte is ASCII there), they may stand together.
    EXPECT_TRUE(tools::WriteArchive(Folder("", {Folder("a", {File("ト.png", {})}), File("エ.png", {})}), options, &archive,
                                    nullptr, &why)) << why;
    options.codePage = 65001;
    EXPECT_TRUE(tools::WriteArchive(Folder("", {File("ト.png", {}), File("エ.png", {})}), options, &archive, nullptr, &why))
        << why;
}

TEST(ArchivePath, SeparatorsAreNeverTheSecondByteOfACharacter) {
    // The expected values are byte offsets, not character counts. In the second row the bytes are
    // a, 95, 5C, /, b, 94, 5C, \, c: the 0x5C at 2 and 6 are trail bytes, so the first separator
    // is at 3 and the last at 7.
    struct Case {
        uint32_t codePage;
        std::string text;
        size_t first, last;
    };
    const size_t none = std::string::npos;
    const Case cases[] = {
        {932, "\x83\x5C", none, none},               // ソ
        {932, "a\x95\x5C/b\x94\x5C\\c", 3, 7},      // a表/b能\c
        {932, "\x5C\x95\x5C", 0, 0},
        {936, "\x81\x5C\\", 2, 2},
        {949, "\x81\x5C/", 2, 2},
        {950, "\xA4\x5C\xA4\x5C", none, none},
        {65001, "a\\b/c", 1, 3},
        {1252, "\x95\x5C", 1, 1},                   // single-byte: every 0x5C separates
    };
    for (const Case& c : cases) {
        // Both searches run on the same text because they must agree on which bytes are
        // separators; where there is none, both return npos.
        EXPECT_EQ(assets::FindPathSeparator(c.text, c.codePage), c.first) << c.codePage << " " << c.text;
        EXPECT_EQ(assets::FindLastPathSeparator(c.text, c.codePage), c.last) << c.codePage << " " << c.text;
    }
}

TEST(ResourceArchive, SizeLimitedHuffmanCodesOnlyTheEnds) {
    // K = 2 and S = 10,000: a block for 4,096 bytes, then the 5,904 middle bytes.
    // S = 4,096: the whole member is in the block.
    tools::ArchiveNode tree = Folder("", {File("big.bin", TextBytes(10000, 8)), File("small.bin", TextBytes(4096, 9))});
    // With only Huffman coding on, the middle bytes are stored at their plain size, which makes
    // the sizes below predictable.
    ForceAll(&tree, Packing::kNever, Packing::kAlways);
    tools::ArchiveWriteOptions options = Options();
    options.huffmanKilobytes = 2;
    std::shared_ptr<const assets::ResourceArchive> archive = OpenBytes(Write(tree, options));
    ASSERT_TRUE(archive);
    const assets::ArchiveItem* big = archive->FindMember("big.bin");
    const assets::ArchiveItem* small = archive->FindMember("small.bin");
    ASSERT_TRUE(big && small);
    // The limit of 2 KiB counts for each end: 2 x 2,048 = 4,096 bytes are coded, and 10,000 -
    // 4,096 = 5,904 follow uncoded. At exactly 4,096 bytes no middle is left.
    EXPECT_EQ(archive->StoredRunSize(*big), big->entry.huffmanSize + 5904);
    EXPECT_EQ(archive->StoredRunSize(*small), small->entry.huffmanSize);
    Bytes read;
    // Reading back shows that the two decoded ends and the uncoded middle are put together in the
    // right order.
    ASSERT_TRUE(ReadMember(archive, *big, &read));
    EXPECT_EQ(read, TextBytes(10000, 8));
}

TEST(ArchiveKey, IsTheCrcOfTheEvenAndTheOddBytes) {
    // Both halves of "112233445566778899" are "123456789", whose CRC-32 is 0xCBF43926.
    const assets::ArchiveKey expected = {0x26, 0x39, 0xF4, 0xCB, 0x26, 0x39, 0xF4};
    // Each CRC is laid down low byte first. The key has seven bytes, so it takes four from one CRC
    // and three from the other, whose top byte 0xCB is left out. The second argument must not
    // affect a text this long.
    EXPECT_EQ(assets::MakeArchiveKey("112233445566778899", "whatever"), expected);
}

TEST(ArchiveKey, ShortTextsAreFilledWithTheDefaultKeyText) {
    // A text of one to three bytes must give the same key as that text with the default key text
    // appended.
    for (const char* text : {"a", "ab", "abc"})
        EXPECT_EQ(assets::MakeArchiveKey(text, kDefaultKey), assets::MakeArchiveKey(std::string(text) + kDefaultKey, ""));
    // Four bytes is the first length that is used as it stands, so here the appended text has to
    // change the key.
    EXPECT_NE(assets::MakeArchiveKey("abcd", kDefaultKey), assets::MakeArchiveKey(std::string("abcd") + kDefaultKey, ""));
}

TEST(ResourceArchive, WrongKeysAreRefusedWithAReasonUnlessNothingIsScrambled) {
    // A wrong key has to be noticed whether the table is packed or lies there unpacked.
    for (bool packTable : {true, false}) {
        tools::ArchiveWriteOptions options = Options();
        options.packTable = packTable;
        const Bytes bytes = Write(GameLikeTree(), options);
        std::string why;
        EXPECT_FALSE(OpenBytes(bytes, "another_key.png", &why)) << "packed table " << packTable;
        EXPECT_FALSE(why.empty());
    }
    // Without scrambling the key plays no part in reading, so a wrong one opens the archive and
    // the content comes back intact.
    tools::ArchiveWriteOptions options = Options();
    options.scramble = false;
    const Bytes bytes = Write(GameLikeTree(), options);
    std::shared_ptr<const assets::ResourceArchive> archive = OpenBytes(bytes, "another_key.png");
    ASSERT_TRUE(archive);
    Bytes read;
    ASSERT_TRUE(ReadMember(archive, *archive->FindMember("Sounds/Cursor_Move.mp3"), &read));
    // Length and seed must match those the fixture tree uses for this file.
    EXPECT_EQ(read, NoiseBytes(12000, 4));
}

// Opens damaged bytes and, when that works, reads every member: under the
// sanitizers any read outside a buffer fails the test.
void OpenAndReadEverything(const Bytes& bytes) {
    std::shared_ptr<const assets::ResourceArchive> archive = OpenBytes(bytes);
    // A refusal is a good outcome for damaged bytes, so it is not reported as a failure.
    if (!archive) return;
    for (const assets::ArchiveItem& item : archive->items()) {
        if (item.entry.IsDirectory()) continue;
        Bytes content;
        // The result is ignored on purpose: damaged bytes may fail to read or give other content,
        // and both are acceptable here.
        ReadMember(archive, item, &content);
    }
}

TEST(ResourceArchiveDamage, EveryTruncationIsRefused) {
    for (bool packTable : {true, false}) {
        tools::ArchiveWriteOptions options = Options();
        options.packTable = packTable;
        const Bytes bytes = Write(GameLikeTree(), options);
        // Runs from the empty file to one byte short of the whole. No member is read, so opening
        // alone has to notice the cut.
        for (size_t length = 0; length < bytes.size(); ++length) {
            const Bytes cut(bytes.begin(), bytes.begin() + length);
            EXPECT_FALSE(OpenBytes(cut)) << "cut to " << length << " of " << bytes.size();
        }
    }
}

TEST(ResourceArchiveDamage, BoundaryValuesInEveryFieldNeverCrash) {
    tools::ArchiveWriteOptions options = Options();
    // Unscrambled, a value patched into the file is exactly the value the parser reads.
    options.scramble = false;
    options.packTable = false;  // the tables lie in the file as they are read
    tools::ArchiveNode tree = GameLikeTree();
    // Each field is tried with each value, and each try opens the archive and reads all its
    // members, so the files are kept to 48 bytes at most.
    Shrink(&tree, 48);
    // Packs every file both ways, so that damaged sizes and offsets reach both unpackers.
    ForceAll(&tree, Packing::kAlways, Packing::kAlways);
    const Bytes good = Write(tree, options);
    const assets::ArchiveHeader header = assets::ParseArchiveHeader(good.data());
    const uint64_t table = header.tableStart;
    const uint64_t size = good.size();
    // Values around the ends of the file and the table, the limits of 8-bit and 32-bit numbers,
    // and all ones, which wraps round as soon as anything is added to it.
    const uint64_t values[] = {0, 1, 9, 0xFF, 0x7FFFFFFF, 0xFFFFFFFF, size - 1, size, header.tableSize,
                               ~uint64_t(0)};
    // Every 8-byte field of the header (and the 4-byte ones inside them) and of the tables.
    std::vector<std::pair<uint64_t, int>> fields = {{0, 2}, {2, 2}, {4, 4}, {8, 8}, {16, 8}, {24, 8},
                                                    {32, 8}, {40, 4}, {44, 4}, {48, 1}};
    // The bound keeps the whole 8-byte write inside the file.
    for (uint64_t at = table; at + 8 <= size; at += 8) fields.push_back({at, 8});
    // The part of the tables before the file table also gets 2-byte values, one at every fourth
    // byte.
    for (uint64_t at = table; at + 2 <= table + header.fileTableOffset; at += 4) fields.push_back({at, 2});
    for (const auto& [offset, width] : fields) {
        for (uint64_t value : values) {
            // A fresh copy each time, so only one field is wrong at once.
            Bytes damaged = good;
            // Writes the low bytes of the value, lowest first, cut to the field's width:
            // 0x7FFFFFFF in a 2-byte field becomes 0xFFFF.
            for (int i = 0; i < width; ++i) damaged[offset + i] = uint8_t(value >> (8 * i));
            OpenAndReadEverything(damaged);
        }
    }
}

TEST(ResourceArchiveDamage, DirectoryCyclesAreRefused) {
    tools::ArchiveWriteOptions options = Options();
    options.scramble = false;
    options.packTable = false;
    const Bytes good = Write(GameLikeTree(), options);
    // The untouched archive has to open, or the refusals below would say nothing about cycles.
    ASSERT_TRUE(OpenBytes(good));
    const assets::ArchiveHeader header = assets::ParseArchiveHeader(good.data());
    // The offsets in the header count from the start of the tables, so tableStart is added to get
    // places in the file.
    const uint64_t files = header.tableStart + header.fileTableOffset;
    const uint64_t directories = header.tableStart + header.directoryTableOffset;
    // The root's entries start after the root's own entry; the first is "deep", a folder.
    const uint64_t deep = files + assets::kFileEntrySize;
    // Guards the patches below against a fixture whose first entry is no longer a folder.
    ASSERT_TRUE(assets::ParseFileEntry(good.data() + deep).IsDirectory());
    // For a folder the data offset is the place of its record, counted from the start of the
    // directory table.
    const uint64_t deepRecord = assets::ParseFileEntry(good.data() + deep).dataOffset;

    Bytes toRoot = good;  // "deep" leads back to the root's record
    // Byte 40 of an entry holds its data offset; the root's record is at 0.
    assets::WriteLe64(toRoot.data() + deep + 40, 0);
    std::string why;
    EXPECT_FALSE(OpenBytes(toRoot, kKey, &why));
    EXPECT_NE(why.find("cycle"), std::string::npos) << why;

    // "deep"'s own record lists "deep"'s entry again, whose record is itself.
    Bytes toItself = good;
    const assets::DirectoryRecord record = assets::ParseDirectoryRecord(good.data() + directories + deepRecord);
    // Byte 24 of a record says where its list of entries starts, counted from the file table, and
    // byte 16 how many there are. The list becomes one entry long: "deep" itself.
    assets::WriteLe64(toItself.data() + directories + deepRecord + 24, deep - files);
    assets::WriteLe64(toItself.data() + directories + deepRecord + 16, 1);
    EXPECT_FALSE(OpenBytes(toItself));
    // The undamaged record already names "deep"'s own entry in entryOffset, which confirms that
    // the offset written above is the folder's own.
    EXPECT_EQ(record.entryOffset, deep - files);
}

TEST(ResourceArchiveDamage, ADamagedMemberFailsAloneAndNeverCrashes) {
    tools::ArchiveNode tree = GameLikeTree();
    // With everything packed, a flipped byte lands in coded data, where it can make unpacking
    // fail.
    ForceAll(&tree, Packing::kAlways, Packing::kAlways);
    const Bytes good = Write(tree, Options());
    std::shared_ptr<const assets::ResourceArchive> archive = OpenBytes(good);
    ASSERT_TRUE(archive);
    const uint64_t tableStart = archive->header().tableStart;
    int failed = 0;
    // Tries one byte in every 211 between the header and the tables, so that only members' data is
    // hit.
    for (uint64_t at = assets::kArchiveHeaderSize; at < tableStart; at += 211) {
        Bytes damaged = good;
        // XOR with a nonzero value always changes the byte; 0x00 becomes 0x5A, for example.
        damaged[at] ^= 0x5A;
        std::shared_ptr<const assets::ResourceArchive> opened = OpenBytes(damaged);
        // Opening must still succeed: damage to a member shows only when that member is read.
        ASSERT_TRUE(opened) << "the tables were not touched";
        for (const assets::ArchiveItem& item : opened->items()) {
            Bytes content;
            if (!item.entry.IsDirectory() && !ReadMember(opened, item, &content)) ++failed;
        }
    }
    // Only the total is checked, since a flipped byte may also unpack without an error into
    // different content.
    EXPECT_GT(failed, 0) << "some flipped bytes must break a packed member";
}

}  // namespace
