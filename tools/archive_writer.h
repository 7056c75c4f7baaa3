// Our resource-archive writer: a tree of folders and files in, one keyed
// version-8 archive out, each member LZ-packed and Huffman-coded only where
// that makes it smaller (or as the caller forces).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "assets/archive_format.h"

namespace tools {

enum class Packing { kAuto, kNever, kAlways };

struct ArchiveNode {
    std::string name;  // UTF-8
    bool directory = false;
    std::vector<uint8_t> content;
    std::vector<ArchiveNode> children;
    uint64_t createTime = 0;  // Windows file times
    uint64_t otherTime = 0;
    uint64_t writeTime = 0;
    Packing lz = Packing::kAuto;
    Packing huffman = Packing::kAuto;
};

struct ArchiveWriteOptions {
    std::string keyText;         // as the reader will have it (at most 63 bytes)
    std::string defaultKeyText;  // fills key texts shorter than 4 bytes
    bool scramble = true;
    bool packTable = true;
    bool lz = true;
    bool huffman = true;
    uint8_t huffmanKilobytes = 255;  // 255: no limit
    uint32_t codePage = 65001;       // 932 or 65001 (names are converted from UTF-8)
    // kLeadBytesOnly makes archives as older writers did, for testing readers.
    assets::NameFolding folding = assets::NameFolding::kEveryByte;
    std::function<void(uint64_t doneBytes, uint64_t totalBytes)> progress;
};

struct ArchiveWriteStats {
    uint64_t members = 0;
    uint64_t directories = 0;
    uint64_t contentBytes = 0;
    uint64_t storedBytes = 0;  // member runs as stored
    uint64_t archiveBytes = 0;
};

// Writes the archive of root's children into *archive; false and *why when a
// name cannot be stored or a member is too large.
bool WriteArchive(const ArchiveNode& root, const ArchiveWriteOptions& options, std::vector<uint8_t>* archive,
                  ArchiveWriteStats* stats, std::string* why);

// Converts a Unix time to a Windows file time.
uint64_t FileTimeOfUnix(int64_t seconds, int64_t nanoseconds);

}  // namespace tools
