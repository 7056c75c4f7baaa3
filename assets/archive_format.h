// The resource archive's records, names and keys: everything the archive
// reader and the archive writer must agree on byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace assets {

constexpr uint16_t kArchiveSignature = 0x5844;
constexpr uint16_t kArchiveVersion = 8;
constexpr size_t kArchiveHeaderSize = 64;
constexpr size_t kFileEntrySize = 72;
constexpr size_t kDirectoryRecordSize = 32;
constexpr uint32_t kFlagNotScrambled = 1;
constexpr uint32_t kFlagTableUnpacked = 2;
constexpr uint64_t kNotPresent = ~uint64_t(0);  // lzSize / huffmanSize / parentOffset "all ones"
constexpr uint64_t kAttributeDirectory = 0x10;
constexpr uint8_t kHuffmanUnlimited = 255;
constexpr size_t kMaxKeyTextBytes = 2039;
constexpr size_t kMaxSetKeyTextBytes = 63;
constexpr int kDefaultArchiveCodePage = 932;

struct ArchiveHeader {
    uint16_t signature = kArchiveSignature;
    uint16_t version = kArchiveVersion;
    uint32_t tableSize = 0;
    uint64_t dataStart = 0;
    uint64_t tableStart = 0;
    uint64_t fileTableOffset = 0;
    uint64_t directoryTableOffset = 0;
    uint32_t codePage = 65001;
    uint32_t flags = 0;
    uint8_t huffmanKilobytes = kHuffmanUnlimited;
};

struct FileEntry {
    uint64_t nameOffset = 0;
    uint64_t attributes = 0;
    uint64_t createTime = 0;
    uint64_t otherTime = 0;
    uint64_t writeTime = 0;
    uint64_t dataOffset = 0;
    uint64_t dataSize = 0;
    uint64_t lzSize = kNotPresent;
    uint64_t huffmanSize = kNotPresent;
    bool IsDirectory() const { return (attributes & kAttributeDirectory) != 0; }
};

struct DirectoryRecord {
    uint64_t entryOffset = 0;
    uint64_t parentOffset = kNotPresent;
    uint64_t entryCount = 0;
    uint64_t firstEntryOffset = 0;
};

ArchiveHeader ParseArchiveHeader(const uint8_t* bytes);  // kArchiveHeaderSize bytes
void SerializeArchiveHeader(const ArchiveHeader& header, uint8_t* bytes);
FileEntry ParseFileEntry(const uint8_t* bytes);  // kFileEntrySize bytes
void SerializeFileEntry(const FileEntry& entry, uint8_t* bytes);
DirectoryRecord ParseDirectoryRecord(const uint8_t* bytes);  // kDirectoryRecordSize bytes
void SerializeDirectoryRecord(const DirectoryRecord& record, uint8_t* bytes);

// A code page the archive may name; any other number is read as 932.
bool IsKnownArchiveCodePage(uint32_t codePage);

// How a stored upper-case name was made from the name. The format folds ASCII
// a-z to A-Z at every byte, trail bytes of double-byte characters included
// (ト 0x83 0x67 becomes エ 0x83 0x47); some writers, ours among them once,
// left trail bytes alone. Readers try both, the format's first.
enum class NameFolding { kEveryByte, kLeadBytesOnly };

std::string UpperCaseName(std::string_view name, uint32_t codePage, NameFolding folding);

// The first '\\' or '/' of text at or after from (which must start a
// character), or npos. In a double-byte code page the second byte of a
// character is no separator, though it may be 0x5C (in 932: ソ, 表, 能...).
size_t FindPathSeparator(std::string_view text, uint32_t codePage, size_t from = 0);
// The last such separator, or npos.
size_t FindLastPathSeparator(std::string_view text, uint32_t codePage);

// How names are compared: the upper-case name padded with 1 to 4 zero bytes
// to unitCount * 4 bytes, and the wrapping 16-bit sum of its bytes.
struct NameKey {
    uint16_t unitCount = 0;
    uint16_t checkSum = 0;
    std::string padded;
};
NameKey MakeNameKey(std::string_view upperName);

// The bytes of a NameRecord: unit count, check sum, padded upper-case name,
// then the name as stored, NUL-terminated.
std::string MakeNameRecord(std::string_view name, uint32_t codePage, NameFolding folding);

using ArchiveKey = std::array<uint8_t, 7>;

// The 7-byte key of a key text: the CRC-32s of its even and of its odd bytes,
// after a text shorter than 4 bytes got the default key text appended.
ArchiveKey MakeArchiveKey(std::string_view keyText, std::string_view defaultKeyText);

// Appends name bytes to a member's key text, stopping at kMaxKeyTextBytes.
void AppendToKeyText(std::string* keyText, std::string_view name);

// XORs byte i of the range with key byte (phase + i) mod 7; its own inverse.
void ScrambleBytes(uint8_t* bytes, size_t size, const ArchiveKey& key, uint64_t phase);

// S of a member: the codec block's size when LZ-packed, else the content's.
inline uint64_t PackedContentSize(const FileEntry& e) {
    return e.lzSize != kNotPresent ? e.lzSize : e.dataSize;
}

// Whether the member's Huffman block covers only its first and last K KiB.
inline bool HuffmanIsSizeLimited(const FileEntry& e, uint8_t huffmanKilobytes) {
    return e.huffmanSize != kNotPresent && huffmanKilobytes != kHuffmanUnlimited &&
           PackedContentSize(e) > uint64_t(huffmanKilobytes) * 2048;
}

// The length of the member's stored run in the data area.
inline uint64_t StoredRunSize(const FileEntry& e, uint8_t huffmanKilobytes) {
    if (e.huffmanSize == kNotPresent) return PackedContentSize(e);
    if (!HuffmanIsSizeLimited(e, huffmanKilobytes)) return e.huffmanSize;
    return e.huffmanSize + PackedContentSize(e) - uint64_t(huffmanKilobytes) * 2048;
}

}  // namespace assets
