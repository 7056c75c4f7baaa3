/*
 * Converts the archive's fixed records between bytes and structs, prepares names for lookup, and
 * makes and applies the key that masks the data. Numbers sit at fixed offsets in little-endian
 * order, so the layout does not depend on struct padding or the machine. Each Parse function
 * mirrors a Serialize function, and the two must change together. Names are folded to upper case
 * before their lookup key is made, and key text is reduced to seven bytes that ScrambleBytes
 * repeats over the data.
 */
#include "assets/archive_format.h"

#include <zlib.h>

#include <cstring>

#include "assets/byte_order.h"

namespace assets {

ArchiveHeader ParseArchiveHeader(const uint8_t* b) {
    ArchiveHeader h;
    h.signature = ReadLe16(b);
    h.version = ReadLe16(b + 2);
    h.tableSize = ReadLe32(b + 4);
    h.dataStart = ReadLe64(b + 8);
    h.tableStart = ReadLe64(b + 16);
    h.fileTableOffset = ReadLe64(b + 24);
    h.directoryTableOffset = ReadLe64(b + 32);
    h.codePage = ReadLe32(b + 40);
    h.flags = ReadLe32(b + 44);
    h.huffmanKilobytes = b[48];
    return h;
}

void SerializeArchiveHeader(const ArchiveHeader& h, uint8_t* b) {
    for (size_t i = 0; i < kArchiveHeaderSize; ++i) b[i] = 0;
    WriteLe16(b, h.signature);
    WriteLe16(b + 2, h.version);
    WriteLe32(b + 4, h.tableSize);
    WriteLe64(b + 8, h.dataStart);
    WriteLe64(b + 16, h.tableStart);
    WriteLe64(b + 24, h.fileTableOffset);
    WriteLe64(b + 32, h.directoryTableOffset);
    WriteLe32(b + 40, h.codePage);
    WriteLe32(b + 44, h.flags);
    b[48] = h.huffmanKilobytes;
}

FileEntry ParseFileEntry(const uint8_t* b) {
    FileEntry e;
    // The order of this list is the order in the record, nine fields of 8 bytes, 72 in all.
    // SerializeFileEntry has to list them the same way.
    uint64_t* fields[] = {&e.nameOffset, &e.attributes, &e.createTime, &e.otherTime, &e.writeTime,
                          &e.dataOffset, &e.dataSize,   &e.lzSize,     &e.huffmanSize};
    for (uint64_t* field : fields) {
        *field = ReadLe64(b);
        b += 8;
    }
    return e;
}

void SerializeFileEntry(const FileEntry& e, uint8_t* b) {
    const uint64_t fields[] = {e.nameOffset, e.attributes, e.createTime, e.otherTime,  e.writeTime,
                               e.dataOffset, e.dataSize,   e.lzSize,     e.huffmanSize};
    for (uint64_t field : fields) {
        WriteLe64(b, field);
        b += 8;
    }
}

DirectoryRecord ParseDirectoryRecord(const uint8_t* b) {
    return {ReadLe64(b), ReadLe64(b + 8), ReadLe64(b + 16), ReadLe64(b + 24)};
}

void SerializeDirectoryRecord(const DirectoryRecord& r, uint8_t* b) {
    WriteLe64(b, r.entryOffset);
    WriteLe64(b + 8, r.parentOffset);
    WriteLe64(b + 16, r.entryCount);
    WriteLe64(b + 24, r.firstEntryOffset);
}

bool IsKnownArchiveCodePage(uint32_t codePage) {
    switch (codePage) {
        case 932: case 936: case 949: case 950: case 1200: case 1201: case 1252: case 65001:
        case 32764: case 32766: case 32767:
            return true;
        default:
            return false;
    }
}

namespace {

// A lead byte takes the next byte into the same character. In 932 the bytes 0x83 0x5C are one
// character, although 0x5C alone is a backslash.
bool IsLeadByte(uint8_t byte, uint32_t codePage) {
    switch (codePage) {
        case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        case 936: case 949: case 950: return byte >= 0x81 && byte <= 0xFE;
        default: return false;
    }
}

}  // namespace

// In 932, kLeadBytesOnly leaves 0x83 0x61 alone, while kEveryByte turns its 0x61 ('a') into 0x41.
// The length never changes.
std::string UpperCaseName(std::string_view name, uint32_t codePage, NameFolding folding) {
    std::string upper(name);
    for (size_t i = 0; i < upper.size(); ++i) {
        const uint8_t byte = uint8_t(upper[i]);
        if (folding == NameFolding::kLeadBytesOnly && IsLeadByte(byte, codePage))
            ++i;
        else if (byte >= 'a' && byte <= 'z')
            upper[i] = char(byte - 'a' + 'A');
    }
    return upper;
}

size_t FindPathSeparator(std::string_view text, uint32_t codePage, size_t from) {
    for (size_t i = from; i < text.size(); ++i) {
        const uint8_t byte = uint8_t(text[i]);
        if (IsLeadByte(byte, codePage))
            ++i;
        else if (byte == '\\' || byte == '/')
            return i;
    }
    return std::string_view::npos;
}

size_t FindLastPathSeparator(std::string_view text, uint32_t codePage) {
    size_t last = std::string_view::npos;
    // Goes forward from the start, because a byte met from the end can't be told apart from the
    // second half of a character.
    for (size_t at = FindPathSeparator(text, codePage); at != std::string_view::npos;
         at = FindPathSeparator(text, codePage, at + 1))
        last = at;
    return last;
}

NameKey MakeNameKey(std::string_view upperName) {
    NameKey key;
    // The added unit guarantees at least one zero byte of padding: "ABC" takes 1 unit of 4 bytes,
    // "ABCD" takes 2 with four zeros.
    key.unitCount = uint16_t(upperName.size() / 4 + 1);
    key.padded.assign(upperName);
    key.padded.resize(size_t(key.unitCount) * 4, '\0');
    uint16_t sum = 0;
    for (char c : upperName) sum = uint16_t(sum + uint8_t(c));
    key.checkSum = sum;
    return key;
}

// Holds the unit count, the check sum, the padded upper-case name, then the name as given with a
// closing zero. "ab" takes 4 + 4 + 3 = 11 bytes.
std::string MakeNameRecord(std::string_view name, uint32_t codePage, NameFolding folding) {
    const NameKey key = MakeNameKey(UpperCaseName(name, codePage, folding));
    std::string record(4, '\0');
    WriteLe16(reinterpret_cast<uint8_t*>(record.data()), key.unitCount);
    WriteLe16(reinterpret_cast<uint8_t*>(record.data()) + 2, key.checkSum);
    record += key.padded;
    record += name;
    record += '\0';
    return record;
}

namespace {

uint32_t Crc32OfEveryOther(std::string_view text, size_t first) {
    unsigned char picked[kMaxKeyTextBytes + 16];
    size_t count = 0;
    for (size_t i = first; i < text.size() && count < sizeof picked; i += 2) picked[count++] = uint8_t(text[i]);
    return uint32_t(crc32(0L, picked, uInt(count)));
}

}  // namespace

ArchiveKey MakeArchiveKey(std::string_view keyText, std::string_view defaultKeyText) {
    std::string text(keyText.substr(0, kMaxKeyTextBytes));
    if (text.size() < 4) text += defaultKeyText;
    const uint32_t even = Crc32OfEveryOther(text, 0);
    const uint32_t odd = Crc32OfEveryOther(text, 1);
    // Both CRCs are laid out lowest byte first, and the top byte of odd is left out because the
    // key has seven bytes.
    return {uint8_t(even), uint8_t(even >> 8), uint8_t(even >> 16), uint8_t(even >> 24),
            uint8_t(odd),  uint8_t(odd >> 8),  uint8_t(odd >> 16)};
}

void AppendToKeyText(std::string* keyText, std::string_view name) {
    // Besides stopping at the limit, this keeps the unsigned subtraction below from wrapping.
    if (keyText->size() >= kMaxKeyTextBytes) return;
    keyText->append(name.substr(0, kMaxKeyTextBytes - keyText->size()));
}

// XOR undoes itself, so a second call with the same key and phase restores the bytes. phase says
// where in the key's cycle bytes[0] falls: a piece at phase 10 starts with key[3], so data handled
// in pieces must carry its offset along.
void ScrambleBytes(uint8_t* bytes, size_t size, const ArchiveKey& key, uint64_t phase) {
    // 56 bytes are a whole number of key rounds and of 8-byte words.
    uint8_t pattern[56];
    for (size_t i = 0; i < sizeof pattern; ++i) pattern[i] = key[(phase + i) % 7];
    for (; size >= sizeof pattern; bytes += sizeof pattern, size -= sizeof pattern) {
        for (size_t j = 0; j < sizeof pattern; j += 8) {
            uint64_t word, mask;
            std::memcpy(&word, bytes + j, 8);
            std::memcpy(&mask, pattern + j, 8);
            word ^= mask;
            std::memcpy(bytes + j, &word, 8);
        }
    }
    for (size_t i = 0; i < size; ++i) bytes[i] ^= pattern[i];
}

}  // namespace assets
