// Names what a file is from its first bytes, for the log line of an asset
// that cannot be used: "it is a PNG picture" says more than "not an MP3 file".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kit {

// "an empty file", "a PNG picture", "a font data file", ...; empty when the
// bytes match none of the kinds a game folder is likely to hold.
std::string FileKindOf(const uint8_t* bytes, size_t size);

// "not a WHAT" followed by ", but KIND" when the kind is known.
std::string NotA(const char* what, const uint8_t* bytes, size_t size);

}  // namespace kit
