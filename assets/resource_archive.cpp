/*
 * Opens a resource archive from a file or from memory, checks its tables, then finds members by
 * path and unpacks them. Both byte sources sit behind ArchiveSource, so the code above them asks
 * only for a size and for bytes at an offset. Open parses the header, LoadTable brings the tables
 * into table_, and CheckTree turns them into items_ and directories_; they must run in that order.
 * Lookups and DecodeContent lean on those checks and repeat few of them. Names in items_ are views
 * into table_, so table_ must stay unchanged once CheckTree has begun.
 */
#include "assets/resource_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <unordered_set>

#include "assets/byte_order.h"
#include "assets/codec_block.h"
#include "assets/huffman_block.h"

namespace assets {
namespace {

// Owns the descriptor and closes it when destroyed. The size is the one seen at opening and is not
// asked for again.
class FileSource final : public ArchiveSource {
public:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { ::close(fd_); }
    uint64_t Size() const override { return size_; }
    // pread takes its offset as an argument and leaves the descriptor's own position alone, so
    // reads need no order among themselves. A failed read may already have filled part of the
    // buffer.
    bool ReadAt(uint64_t offset, void* buffer, size_t size) const override {
        auto* out = static_cast<uint8_t*>(buffer);
        while (size > 0) {
            const ssize_t n = ::pread(fd_, out, size, off_t(offset));
            // A signal that came before any byte was read is no failure, so the same read is tried
            // again.
            if (n < 0 && errno == EINTR) continue;
            // Zero means the file ended before size bytes were read, which counts as a failure
            // like an error does.
            if (n <= 0) return false;
            // pread may return fewer bytes than asked for, so the loop goes on with the rest.
            out += n;
            offset += uint64_t(n);
            size -= size_t(n);
        }
        return true;
    }

private:
    int fd_;
    uint64_t size_;
};

class MemorySource final : public ArchiveSource {
public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(uint64_t offset, void* buffer, size_t size) const override {
        // Comparing with the bytes left after offset avoids the sum offset + size, which could
        // wrap around and pass the test.
        if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
        if (size > 0) std::memcpy(buffer, bytes_.data() + offset, size);
        return true;
    }

private:
    std::vector<uint8_t> bytes_;
};

// Always returns false, so that a check can set its reason and leave in one statement. why must
// not be null.
bool Fail(std::string* why, const std::string& reason) {
    *why = reason;
    return false;
}

// A codec block cannot grow a body byte into more than this many bytes (a
// 4-byte match token of 8,195 bytes).
constexpr uint64_t kCodecMaxGrowth = 2049;

}  // namespace

std::unique_ptr<ArchiveSource> OpenArchiveFile(const std::string& path, std::string* why) {
    // O_CLOEXEC keeps the descriptor from passing to programs the process starts.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    // A directory can be opened for reading too, and a pipe has neither a useful size nor reads at
    // an offset, so both are turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *why = "not a regular file";
        return nullptr;
    }
    return std::make_unique<FileSource>(fd, uint64_t(st.st_size));
}

std::unique_ptr<ArchiveSource> ArchiveSourceFromMemory(std::vector<uint8_t> bytes) {
    return std::make_unique<MemorySource>(std::move(bytes));
}

// Takes over the source whether or not it succeeds; on failure the result is null and why holds
// the reason. Allocation failures in the table steps are reported the same way instead of being
// thrown.
std::unique_ptr<ResourceArchive> ResourceArchive::Open(std::unique_ptr<ArchiveSource> source,
                                                       std::string_view keyText,
                                                       std::string_view defaultKeyText, std::string* why) {
    std::unique_ptr<ResourceArchive> archive(new ResourceArchive);
    archive->keyText_.assign(keyText);
    archive->defaultKeyText_.assign(defaultKeyText);
    const uint64_t size = source->Size();
    uint8_t headerBytes[kArchiveHeaderSize];
    if (size < kArchiveHeaderSize || !source->ReadAt(0, headerBytes, sizeof headerBytes)) {
        *why = "too short to be an archive";
        return nullptr;
    }
    archive->source_ = std::move(source);
    ArchiveHeader& h = archive->header_;
    h = ParseArchiveHeader(headerBytes);
    if (h.signature != kArchiveSignature || h.version != kArchiveVersion) {
        *why = "not a version-8 archive";
        return nullptr;
    }
    // An unknown code page does not fail the archive: the default replaces it in header_, which
    // the later name lookups read.
    if (!IsKnownArchiveCodePage(h.codePage)) h.codePage = kDefaultArchiveCodePage;
    if ((h.flags & ~(kFlagNotScrambled | kFlagTableUnpacked)) != 0) {
        *why = "unknown flags in the header";
        return nullptr;
    }
    // Besides refusing bad offsets, this lets LoadTable and CheckMember subtract tableStart and
    // dataStart from the file size without wrapping below zero.
    if (h.dataStart < kArchiveHeaderSize || h.dataStart > size || h.tableStart < kArchiveHeaderSize ||
        h.tableStart > size) {
        *why = "the header's offsets lie outside the file";
        return nullptr;
    }
    try {
        if (!archive->LoadTable(why) || !archive->CheckTree(why)) return nullptr;
    } catch (const std::bad_alloc&) {
        *why = "out of memory while reading the tables";
        return nullptr;
    }
    return archive;
}

// Fills table_ with the plain tables. Unpacked tables are tableSize bytes at tableStart; packed
// ones run from tableStart to the end of the file and pass through scramble, Huffman block and
// codec block, undone in that order. Sizes read from the file are checked before memory is
// reserved for them.
bool ResourceArchive::LoadTable(std::string* why) {
    const ArchiveKey key = MakeArchiveKey(keyText_, defaultKeyText_);
    const uint64_t fileSize = source_->Size();
    const uint64_t tableSize = header_.tableSize;
    if (tableSize > kMaxTableBytes) return Fail(why, "the table block is too large");
    if (header_.flags & kFlagTableUnpacked) {
        if (tableSize > fileSize - header_.tableStart)
            return Fail(why, "the table block runs past the end of the file");
        table_.resize(tableSize);
        if (!source_->ReadAt(header_.tableStart, table_.data(), tableSize))
            return Fail(why, "cannot read the table block");
        if (Scrambled()) ScrambleBytes(reinterpret_cast<uint8_t*>(table_.data()), tableSize, key, 0);
        return true;
    }
    const uint64_t storedSize = fileSize - header_.tableStart;
    if (storedSize > kMaxTableBytes) return Fail(why, "the table block is too large");
    std::vector<uint8_t> stored(storedSize);
    if (!source_->ReadAt(header_.tableStart, stored.data(), storedSize))
        return Fail(why, "cannot read the table block");
    if (Scrambled()) ScrambleBytes(stored.data(), stored.size(), key, 0);
    const std::string damaged = "the table block is damaged or the key is wrong: ";
    // With a null destination this only reads the unpacked size from the block's header, so the
    // size can be judged before lz is allocated.
    BlockResult r = DecodeHuffmanBlock(stored.data(), stored.size(), nullptr, 0);
    if (!r.ok()) return Fail(why, damaged + DescribeBlockStatus(r.status));
    // A Huffman code takes at least one bit, so 100 stored bytes can yield at most 800. The lower
    // bound keeps the subtraction of kCodecHeaderSize below from wrapping.
    if (r.size > storedSize * 8 || r.size < kCodecHeaderSize)
        return Fail(why, damaged + "impossible Huffman size");
    std::vector<uint8_t> lz(r.size);
    r = DecodeHuffmanBlock(stored.data(), stored.size(), lz.data(), lz.size());
    if (!r.ok()) return Fail(why, damaged + DescribeBlockStatus(r.status));
    r = DecodeCodecBlock(lz.data(), lz.size(), nullptr, 0);
    if (!r.ok()) return Fail(why, damaged + DescribeBlockStatus(r.status));
    // Three sizes must agree before table_ grows: the codec block's unpacked size with the archive
    // header, the length at its byte 4 with the bytes at hand, and the growth with what the body
    // can give. A body of 10 bytes can make at most 20,490.
    if (r.size != tableSize || ReadLe32(lz.data() + 4) != lz.size() ||
        tableSize > (lz.size() - kCodecHeaderSize) * kCodecMaxGrowth)
        return Fail(why, damaged + "the sizes do not match");
    table_.resize(tableSize);
    r = DecodeCodecBlock(lz.data(), lz.size(), reinterpret_cast<uint8_t*>(table_.data()), table_.size());
    if (!r.ok()) return Fail(why, damaged + DescribeBlockStatus(r.status));
    return true;
}

// Checks one name record and points the item's names into it: a 16-bit unit count, a 16-bit check
// sum, the upper-case name padded with zeros to four bytes per unit, then the stored name ending
// in a zero byte.
bool ResourceArchive::CheckName(uint64_t nameOffset, ArchiveItem* item, std::string* why) const {
    const uint64_t tableSize = table_.size();
    if (nameOffset > tableSize || tableSize - nameOffset < 4) return Fail(why, "a name lies outside the table");
    const auto* bytes = reinterpret_cast<const uint8_t*>(table_.data()) + nameOffset;
    item->unitCount = ReadLe16(bytes);
    item->checkSum = ReadLe16(bytes + 2);
    const uint64_t paddedSize = uint64_t(item->unitCount) * 4;
    if (paddedSize == 0 || tableSize - nameOffset - 4 < paddedSize) return Fail(why, "a name lies outside the table");
    const std::string_view padded(table_.data() + nameOffset + 4, paddedSize);
    const size_t length = padded.find('\0');
    // The padding is one to four bytes, all zero. A 7-byte name thus takes 2 units (8 bytes), and
    // a 4-byte name also takes 2, as its ending zero no longer fits in the first.
    if (length == std::string_view::npos || paddedSize - length > 4 ||
        padded.find_first_not_of('\0', length) != std::string_view::npos)
        return Fail(why, "a name's padding is wrong");
    // The check sum adds the name's bytes modulo 65,536; "AB" gives 65 + 66 = 131.
    uint16_t sum = 0;
    for (size_t i = 0; i < length; ++i) sum = uint16_t(sum + uint8_t(padded[i]));
    if (sum != item->checkSum) return Fail(why, "a name's check sum is wrong");
    const uint64_t storedStart = nameOffset + 4 + paddedSize;
    // An empty stored name passes, but its zero byte must still lie inside the table.
    const void* end = std::memchr(table_.data() + storedStart, '\0', tableSize - storedStart);
    if (!end) return Fail(why, "a stored name is not terminated");
    item->paddedUpperName = padded;
    item->upperName = padded.substr(0, length);
    item->storedName = std::string_view(table_.data() + storedStart,
                                        size_t(static_cast<const char*>(end) - (table_.data() + storedStart)));
    return true;
}

// Judges a member's sizes and place while the archive opens, so that DecodeContent can allocate by
// them and read its run without checking again.
bool ResourceArchive::CheckMember(const FileEntry& e, std::string* why) const {
    const uint64_t fileSize = source_->Size();
    if (e.dataSize > kMaxMemberBytes) return Fail(why, "a member is too large");
    if (e.lzSize != kNotPresent &&
        (e.lzSize < kCodecHeaderSize || e.lzSize > kMaxMemberBytes ||
         e.dataSize > (e.lzSize - kCodecHeaderSize) * kCodecMaxGrowth))
        return Fail(why, "a member's packed size is impossible");
    if (e.huffmanSize != kNotPresent) {
        // What the Huffman block decodes to: the whole packed content, or just its two ends when
        // coding is limited. With huffmanKilobytes at 10 that is 20,480 bytes, which need a block
        // of at least 2,560 bytes at one bit each.
        const uint64_t coded = HuffmanIsSizeLimited(e, header_.huffmanKilobytes)
                                   ? uint64_t(header_.huffmanKilobytes) * 2048
                                   : PackedContentSize(e);
        if (e.huffmanSize > fileSize || coded > e.huffmanSize * 8)
            return Fail(why, "a member's Huffman size is impossible");
    }
    const uint64_t run = assets::StoredRunSize(e, header_.huffmanKilobytes);
    // dataOffset counts from the start of the data area, not from the start of the file. It is
    // compared first so that the subtraction below cannot wrap.
    const uint64_t dataArea = fileSize - header_.dataStart;
    if (e.dataOffset > dataArea || run > dataArea - e.dataOffset)
        return Fail(why, "a member's data lies outside the file");
    return true;
}

// Walks the directories from the root with a stack of its own, so nesting costs no call depth. All
// entries of one directory are appended before the next is taken up, which keeps them side by side
// in items_, as FindInDirectory needs.
bool ResourceArchive::CheckTree(std::string* why) {
    const uint64_t tableSize = table_.size();
    const uint64_t fileTable = header_.fileTableOffset;
    const uint64_t directoryTable = header_.directoryTableOffset;
    if (fileTable > tableSize || directoryTable > tableSize) return Fail(why, "the table offsets lie outside the table");
    const uint64_t fileTableSize = tableSize - fileTable;
    const uint64_t directoryTableSize = tableSize - directoryTable;
    if (directoryTableSize < kDirectoryRecordSize) return Fail(why, "the root directory is missing");
    const auto* base = reinterpret_cast<const uint8_t*>(table_.data());

    struct Pending {
        uint64_t recordOffset;
        int directory;
        int depth;
    };
    // The root is record 0 and directory 0, at depth 0. Its record counts as seen from the start,
    // so an entry leading back to it is refused.
    std::vector<Pending> pending{{0, 0, 0}};
    std::unordered_set<uint64_t> seenRecords{0};
    std::unordered_set<uint64_t> seenEntries;
    directories_.assign(1, ArchiveDirectory{});
    while (!pending.empty()) {
        // Copied, not referenced: the pop and the pushes below would leave a reference dangling.
        const Pending at = pending.back();
        pending.pop_back();
        const DirectoryRecord record = ParseDirectoryRecord(base + directoryTable + at.recordOffset);
        // Dividing the space left by the entry size avoids a product that a huge entryCount could
        // overflow.
        if (record.firstEntryOffset > fileTableSize ||
            record.entryCount > (fileTableSize - record.firstEntryOffset) / kFileEntrySize)
            return Fail(why, "a directory's entries lie outside the file table");
        directories_[at.directory].firstItem = int(items_.size());
        directories_[at.directory].itemCount = int(record.entryCount);
        for (uint64_t k = 0; k < record.entryCount; ++k) {
            const uint64_t entryOffset = record.firstEntryOffset + k * kFileEntrySize;
            if (!seenEntries.insert(entryOffset).second) return Fail(why, "an entry belongs to two directories");
            ArchiveItem item;
            item.entry = ParseFileEntry(base + fileTable + entryOffset);
            item.parent = at.directory;
            if (!CheckName(item.entry.nameOffset, &item, why)) return false;
            if (item.entry.IsDirectory()) {
                if (at.depth + 1 > kMaxDirectoryDepth) return Fail(why, "the directories nest too deeply");
                // In a directory's entry, dataOffset is the place of its record in the directory
                // table, not of data in the file.
                const uint64_t sub = item.entry.dataOffset;
                if (sub > directoryTableSize - kDirectoryRecordSize)
                    return Fail(why, "a directory record lies outside the table");
                // Taking a record at most once makes the walk end, and also refuses one directory
                // reached through two entries.
                if (!seenRecords.insert(sub).second) return Fail(why, "the directories form a cycle");
                const DirectoryRecord child = ParseDirectoryRecord(base + directoryTable + sub);
                // The links must agree both ways: the record names the entry that led to it and
                // the record of the directory holding that entry.
                if (child.entryOffset != entryOffset || child.parentOffset != at.recordOffset)
                    return Fail(why, "a directory record does not match its entry");
                item.directory = int(directories_.size());
                // items_.size() is the index this item gets when it is appended below. The two
                // zeros, the item range, are filled in when the directory is taken off the stack.
                // A parent's index is always lower than its child's, so climbing by parent ends at
                // 0.
                directories_.push_back({int(items_.size()), at.directory, 0, 0});
                pending.push_back({sub, item.directory, at.depth + 1});
            } else if (!CheckMember(item.entry, why)) {
                return false;
            }
            items_.push_back(item);
        }
    }
    return true;
}

// Returns an index into items_, or -1. The name is tried under one folding over the whole
// directory, then under the other. A file and a directory of the same name are told apart by
// wantDirectory; among equal names the first in table order wins.
int ResourceArchive::FindInDirectory(int directory, std::string_view name, bool wantDirectory) const {
    const ArchiveDirectory& d = directories_[directory];
    std::string previous;
    for (const NameFolding folding : {NameFolding::kEveryByte, NameFolding::kLeadBytesOnly}) {
        std::string upper = UpperCaseName(name, header_.codePage, folding);
        // A second folding that gives the same spelling would find nothing new. The test for the
        // first folding is needed because an empty name would equal the still empty previous.
        if (folding != NameFolding::kEveryByte && upper == previous) break;
        const NameKey key = MakeNameKey(upper);
        for (int i = d.firstItem; i < d.firstItem + d.itemCount; ++i) {
            const ArchiveItem& item = items_[i];
            // The two small numbers rule out most other names before the bytes are compared.
            if (item.entry.IsDirectory() == wantDirectory && item.unitCount == key.unitCount &&
                item.checkSum == key.checkSum && item.paddedUpperName == key.padded)
                return i;
        }
        previous = std::move(upper);
    }
    return -1;
}

namespace {

// Splits an in-archive path at either separator, as the code page reads it;
// a leading separator (the root) and a trailing one are dropped. False for an
// empty middle name.
bool SplitArchivePath(std::string_view path, uint32_t codePage, std::vector<std::string_view>* parts) {
    if (!path.empty() && (path.front() == '/' || path.front() == '\\')) path.remove_prefix(1);
    // In a double-byte code page such as 932, a character's second byte can equal the backslash,
    // so the last byte alone does not show whether the path ends in a separator.
    if (!path.empty() && FindLastPathSeparator(path, codePage) == path.size() - 1) path.remove_suffix(1);
    parts->clear();
    // No parts means the root, which FindDirectory accepts and FindMember refuses.
    if (path.empty()) return true;
    size_t start = 0;
    for (;;) {
        const size_t sep = FindPathSeparator(path, codePage, start);
        const std::string_view part = path.substr(start, sep == std::string_view::npos ? sep : sep - start);
        // Two separators in a row end up here: "a//b" is refused, while "/a/b/" has lost its outer
        // ones and gives "a" and "b". The parts are views into the caller's path.
        if (part.empty()) return false;
        parts->push_back(part);
        if (sep == std::string_view::npos) return true;
        start = sep + 1;
    }
}

}  // namespace

// Follows all parts but the last as directories and looks the last up as a file. The result points
// into items_ and belongs to the archive; null means not found or a malformed path.
const ArchiveItem* ResourceArchive::FindMember(std::string_view path) const {
    std::vector<std::string_view> parts;
    if (!SplitArchivePath(path, header_.codePage, &parts) || parts.empty()) return nullptr;
    int directory = 0;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const int found = FindInDirectory(directory, parts[i], true);
        if (found < 0) return nullptr;
        directory = items_[found].directory;
    }
    const int found = FindInDirectory(directory, parts.back(), false);
    return found < 0 ? nullptr : &items_[found];
}

// Returns an index into directories_, with 0 for the root, or -1 when a part is missing or the
// path is malformed.
int ResourceArchive::FindDirectory(std::string_view path) const {
    std::vector<std::string_view> parts;
    if (!SplitArchivePath(path, header_.codePage, &parts)) return -1;
    int directory = 0;
    for (std::string_view part : parts) {
        const int found = FindInDirectory(directory, part, true);
        if (found < 0) return -1;
        directory = items_[found].directory;
    }
    return directory;
}

// Builds the key text from the archive's own, the member's upper-case name, then its directories
// from the innermost outwards, without the root. For DIR/SUB/A.TXT the names are added as A.TXT,
// SUB, DIR.
ArchiveKey ResourceArchive::MemberKey(const ArchiveItem& item) const {
    std::string text = keyText_;
    AppendToKeyText(&text, item.upperName);
    for (int d = item.parent; d > 0; d = directories_[d].parent)
        AppendToKeyText(&text, items_[directories_[d].item].upperName);
    return MakeArchiveKey(text, defaultKeyText_);
}

// offset counts from the member's first stored byte. Nothing here holds the read within the
// member's run, so the caller must.
bool ResourceArchive::ReadRun(const ArchiveItem& item, uint64_t offset, void* buffer, size_t size) const {
    return source_->ReadAt(header_.dataStart + item.entry.dataOffset + offset, buffer, size);
}

// Undoes the layers in turn: scramble, Huffman block if present, codec block if present. key must
// be the member's own, as MemberKey makes it. After a failure content may have been resized and
// partly written, so it must not be used.
bool ResourceArchive::DecodeContent(const ArchiveItem& item, const ArchiveKey& key,
                                    std::vector<uint8_t>* content, std::string* why) const {
    const FileEntry& e = item.entry;
    const uint64_t packedSize = PackedContentSize(e);
    try {
        std::vector<uint8_t> run(StoredRunSize(item));
        if (!ReadRun(item, 0, run.data(), run.size())) return Fail(why, "cannot read the member");
        // The whole run is unscrambled, including a middle part that lies outside the Huffman
        // block. The last argument is the member's unpacked size here, where the tables pass 0.
        if (Scrambled()) ScrambleBytes(run.data(), run.size(), key, e.dataSize);
        std::vector<uint8_t> packed;
        if (e.huffmanSize != kNotPresent) {
            const bool limited = HuffmanIsSizeLimited(e, header_.huffmanKilobytes);
            const uint64_t half = uint64_t(header_.huffmanKilobytes) * 1024;
            const uint64_t coded = limited ? 2 * half : packedSize;
            const BlockResult query = DecodeHuffmanBlock(run.data(), e.huffmanSize, nullptr, 0);
            if (!query.ok() || query.size != coded) return Fail(why, "the member's Huffman block has the wrong size");
            // Sized for the whole packed content although a limited block fills only its first 2 *
            // half bytes. This relies on HuffmanIsSizeLimited holding only when packedSize is at
            // least that.
            packed.resize(packedSize);
            const BlockResult r = DecodeHuffmanBlock(run.data(), e.huffmanSize, packed.data(), coded);
            if (!r.ok()) return Fail(why, std::string("the member's Huffman block: ") + DescribeBlockStatus(r.status));
            if (limited) {
                // The block held the first and the last K KiB; the middle follows it unchanged.
                std::memmove(packed.data() + packedSize - half, packed.data() + half, half);
                // The tail had to move first, since this copy overwrites where it was. With half =
                // 10,240 and packedSize = 50,000, the tail goes from 10,240 to 39,760, and the
                // 29,520 middle bytes stored after the block fill the gap. memmove serves the tail
                // because a shorter content makes its old and new places overlap.
                std::memcpy(packed.data() + half, run.data() + e.huffmanSize, packedSize - 2 * half);
            }
        } else {
            packed = std::move(run);
        }
        // Without a codec block the bytes are already the member's content.
        if (e.lzSize == kNotPresent) {
            *content = std::move(packed);
            return true;
        }
        const BlockResult query = DecodeCodecBlock(packed.data(), packed.size(), nullptr, 0);
        // The size the block states must match the entry before content is resized to it, and the
        // length at its byte 4 must match the packed bytes at hand.
        if (!query.ok() || query.size != e.dataSize || ReadLe32(packed.data() + 4) != packedSize)
            return Fail(why, "the member's codec block has the wrong size");
        content->resize(e.dataSize);
        const BlockResult r = DecodeCodecBlock(packed.data(), packed.size(), content->data(), content->size());
        if (!r.ok()) return Fail(why, std::string("the member's codec block: ") + DescribeBlockStatus(r.status));
        return true;
    } catch (const std::bad_alloc&) {
        return Fail(why, "out of memory while unpacking the member");
    }
}

}  // namespace assets
