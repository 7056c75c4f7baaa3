// Turns the game's byte strings (Shift-JIS by default) into Unicode code
// points for the text renderers, through glibc's iconv.
#pragma once

#include <string>
#include <string_view>

namespace kit {

constexpr int kCodePageShiftJis = 932;
constexpr int kCodePageUtf8 = 65001;

// Decodes bytes in the given Windows code page to code points; a surrogate
// pair becomes one code point. Bytes that do not decode become U+FFFD, one per
// bad byte, so a damaged string still draws what it can. Unknown code pages
// fall back to Shift-JIS.
std::u32string DecodeToCodePoints(std::string_view bytes, int codePage = kCodePageShiftJis);

// Encodes UTF-8 into the given code page (for tools and tests); false when a
// character has no encoding there.
bool EncodeFromUtf8(std::string_view utf8, int codePage, std::string* out);

// Decodes bytes in the given code page to UTF-8, bad bytes as U+FFFD (names
// read from archives, for listings and file names).
std::string DecodeToUtf8(std::string_view bytes, int codePage);

// iconv's name for a Windows code page number, or null when unknown.
const char* IconvNameOfCodePage(int codePage);

}  // namespace kit
