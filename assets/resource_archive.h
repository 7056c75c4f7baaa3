// A resource archive opened for reading: its header and decoded table block,
// every record checked against the file once at open, then name lookups and
// member decoding over the checked records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/archive_format.h"

namespace assets {

// Where an archive's bytes come from: its file, or memory (tests, fuzzing).
class ArchiveSource {
public:
    virtual ~ArchiveSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads exactly size bytes at offset; false on a short read or an error. Thread-safe.
    virtual bool ReadAt(uint64_t offset, void* buffer, size_t size) const = 0;
};

// Opens a file read-only as an archive source; null and *why on failure.
std::unique_ptr<ArchiveSource> OpenArchiveFile(const std::string& path, std::string* why);
std::unique_ptr<ArchiveSource> ArchiveSourceFromMemory(std::vector<uint8_t> bytes);

// Nothing larger is allocated for one member or for the table block.
constexpr uint64_t kMaxMemberBytes = uint64_t(1) << 30;
constexpr uint64_t kMaxTableBytes = uint64_t(1) << 28;
constexpr int kMaxDirectoryDepth = 64;

// One checked FileEntry with its names.
struct ArchiveItem {
    FileEntry entry;
    uint16_t unitCount = 0;
    uint16_t checkSum = 0;
    std::string_view paddedUpperName;  // unitCount * 4 bytes
    std::string_view upperName;        // without the padding
    std::string_view storedName;       // letter case as stored
    int directory = -1;                // for a directory entry: its index in directories()
    int parent = 0;                    // the directory that holds it
};

struct ArchiveDirectory {
    int item = -1;    // its own entry; -1 for the root
    int parent = -1;  // -1 for the root
    int firstItem = 0;
    int itemCount = 0;
};

class ResourceArchive final {
public:
    // Reads, unscrambles, unpacks and checks the archive; null and *why when
    // it is not a version-8 archive, is damaged or the key does not fit.
    static std::unique_ptr<ResourceArchive> Open(std::unique_ptr<ArchiveSource> source,
                                                 std::string_view keyText,
                                                 std::string_view defaultKeyText, std::string* why);

    const ArchiveHeader& header() const { return header_; }
    uint32_t codePage() const { return header_.codePage; }
    const std::vector<ArchiveItem>& items() const { return items_; }
    const std::vector<ArchiveDirectory>& directories() const { return directories_; }

    // The member (not a directory) at an in-archive path in the archive's
    // code page ('\\' or '/' between names, letter case ignored); null if absent.
    const ArchiveItem* FindMember(std::string_view path) const;
    // The directory at an in-archive path ("" or "/" is the root); -1 if absent.
    int FindDirectory(std::string_view path) const;

    // The key a member's run is scrambled with (its own names appended).
    ArchiveKey MemberKey(const ArchiveItem& item) const;
    bool Scrambled() const { return (header_.flags & kFlagNotScrambled) == 0; }
    uint64_t StoredRunSize(const ArchiveItem& item) const {
        return assets::StoredRunSize(item.entry, header_.huffmanKilobytes);
    }

    // Reads raw run bytes of a member, as stored (still scrambled).
    bool ReadRun(const ArchiveItem& item, uint64_t offset, void* buffer, size_t size) const;
    // Decodes a packed member's whole content; false and *why on damage.
    bool DecodeContent(const ArchiveItem& item, const ArchiveKey& key, std::vector<uint8_t>* content,
                       std::string* why) const;

private:
    ResourceArchive() = default;
    bool LoadTable(std::string* why);
    bool CheckTree(std::string* why);
    bool CheckName(uint64_t nameOffset, ArchiveItem* item, std::string* why) const;
    bool CheckMember(const FileEntry& entry, std::string* why) const;
    int FindInDirectory(int directory, std::string_view name, bool wantDirectory) const;

    std::unique_ptr<ArchiveSource> source_;
    ArchiveHeader header_;
    std::string keyText_;
    std::string defaultKeyText_;
    std::string table_;
    std::vector<ArchiveItem> items_;
    std::vector<ArchiveDirectory> directories_;
};

}  // namespace assets
