// Code page 932 (Shift-JIS with the NEC and IBM rows) without iconv, for C
// libraries that lack it (the browser build's). The table is glibc's mapping.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit::cp932 {

// Bytes to code points; each byte that starts no character becomes one U+FFFD.
std::u32string Decode(std::string_view bytes);

// Code points to bytes; false when one has no code here.
bool Encode(std::u32string_view text, std::string* out);

struct Encoding {
    uint16_t codePoint;
    uint16_t code;  // one byte when below 0x100
};
extern const uint16_t kSingleByte[256];  // 0xFFFF: no character on its own
extern const uint8_t kLeadBytes[55];
extern const uint16_t kDoubleByte[55][189];  // trail bytes 0x40 to 0xFC; 0 where unmapped
extern const Encoding kEncodings[9278];      // sorted by code point

}  // namespace kit::cp932
