// A compiled gettext catalogue (.mo) held in memory: the browser's lookup,
// since emscripten's C library crashes reading one (see docs/languages.md).
// Every length and offset is checked against the bytes given.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace kit {

class MoCatalogue {
public:
    // Reads a whole .mo file of either byte order. False, with the catalogue
    // left empty and *why saying what is wrong, for anything else.
    bool Parse(std::string_view bytes, std::string* why);
    // The translation of a key ("context\x04text" for a text with a context),
    // null when the catalogue has none.
    const char* Find(const std::string& key) const;
    size_t size() const { return entries_.size(); }

private:
    std::unordered_map<std::string, std::string> entries_;
};

}  // namespace kit
