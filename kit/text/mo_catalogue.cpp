#include "kit/text/mo_catalogue.h"

#include <cstdint>

namespace kit {
namespace {

constexpr uint32_t kMagic = 0x950412de;
constexpr uint32_t kMagicSwapped = 0xde120495;

struct Reader {
    std::string_view bytes;
    bool swapped = false;

    bool Word(uint64_t at, uint32_t* out) const {
        if (at > bytes.size() || bytes.size() - at < 4) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        *out = swapped ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
                       : (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
        return true;
    }

    // A table entry: the string's length and offset; the string must end in
    // the NUL the format puts after it.
    bool String(uint64_t entry, std::string_view* out) const {
        uint32_t length, offset;
        if (!Word(entry, &length) || !Word(entry + 4, &offset)) return false;
        if (offset > bytes.size() || bytes.size() - offset <= length || bytes[offset + length] != '\0') return false;
        *out = bytes.substr(offset, length);
        return true;
    }
};

}  // namespace

bool MoCatalogue::Parse(std::string_view bytes, std::string* why) {
    entries_.clear();
    Reader reader{bytes};
    uint32_t magic, revision, count, originals, translations;
    if (!reader.Word(0, &magic) || (magic != kMagic && magic != kMagicSwapped)) {
        *why = "not a gettext catalogue";
        return false;
    }
    reader.swapped = magic == kMagicSwapped;
    if (!reader.Word(4, &revision) || !reader.Word(8, &count) || !reader.Word(12, &originals) ||
        !reader.Word(16, &translations)) {
        *why = "catalogue header cut short";
        return false;
    }
    if (revision >> 16 > 1) {
        *why = "catalogue of an unknown revision";
        return false;
    }
    // Each entry takes 8 bytes in both tables: a count the file cannot hold is damage.
    if (count > bytes.size() / 16) {
        *why = "catalogue counts more texts than it holds";
        return false;
    }
    for (uint64_t i = 0; i < count; ++i) {
        std::string_view key, text;
        if (!reader.String(originals + 8 * i, &key) || !reader.String(translations + 8 * i, &text)) {
            entries_.clear();
            *why = "catalogue text " + std::to_string(i) + " lies outside the file";
            return false;
        }
        // Plural forms follow the first after a NUL; the game has none, the first is kept.
        entries_.emplace(std::string(key.substr(0, key.find('\0'))), std::string(text.substr(0, text.find('\0'))));
    }
    return true;
}

const char* MoCatalogue::Find(const std::string& key) const {
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second.c_str();
}

}  // namespace kit
