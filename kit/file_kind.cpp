/*
 * Matches the first bytes of a file against a table of fixed signatures, then tries looser tests
 * for an MPEG frame header and for plain text. The order is from strict to loose, so a vague test
 * only sees what the precise ones left over.
 */
#include "kit/file_kind.h"

#include <cstring>

namespace kit {
namespace {

struct Signature {
    const char* bytes;
    size_t length;
    const char* kind;
};

bool StartsWith(const uint8_t* bytes, size_t size, const char* prefix, size_t length) {
    return size >= length && std::memcmp(bytes, prefix, length) == 0;
}

// Mostly printable ASCII, tabs and line ends, or UTF-8 beyond ASCII.
bool LooksLikeText(const uint8_t* bytes, size_t size) {
    // Only the first 512 bytes are examined, and bytes from 0x80 up pass without being checked as
    // UTF-8.
    const size_t n = size < 512 ? size : 512;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = bytes[i];
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
        if (c == 0x7F) return false;
    }
    return true;
}

}  // namespace

std::string FileKindOf(const uint8_t* bytes, size_t size) {
    // The literal before "ELF" is split because E is a hex digit and would otherwise join the \x7F
    // escape.
    static const Signature kinds[] = {
        {"\x89PNG\r\n\x1A\n", 8, "a PNG picture"},
        {"FNTF", 4, "a font data file"},
        {"ID3", 3, "an MP3 sound (or other audio behind an ID3 tag)"},
        {"\xFF\xD8\xFF", 3, "a JPEG picture"},
        {"GIF8", 4, "a GIF picture"},
        {"BM", 2, "a BMP picture"},
        {"RIFF", 4, "a RIFF file (WAV sound or AVI video)"},
        {"OggS", 4, "an Ogg stream"},
        {"fLaC", 4, "a FLAC sound"},
        {"PK\x03\x04", 4, "a ZIP archive"},
        {"DX", 2, "a resource archive"},
        {"\x7F" "ELF", 4, "a program"},
        {"\x1F\x8B", 2, "a gzip file"},
    };
    // Must come first: LooksLikeText finds nothing to object to in zero bytes and would answer
    // true.
    if (size == 0) return "an empty file";
    for (const Signature& s : kinds)
        if (StartsWith(bytes, size, s.bytes, s.length)) return s.kind;
    // Eleven set bits mark a frame header: FF FB passes, since FB & E0 is E0.
    if (size >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0) return "an MPEG audio stream";
    if (LooksLikeText(bytes, size)) return "a text file";
    return "";
}

std::string NotA(const char* what, const uint8_t* bytes, size_t size) {
    const std::string kind = FileKindOf(bytes, size);
    return std::string("not ") + what + (kind.empty() ? "" : ", but " + kind);
}

}  // namespace kit
