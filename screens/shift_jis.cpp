/*
 * Converts a literal on its first use and returns the stored bytes from then on.
 */
#include "screens/shift_jis.h"

#include <string>
#include <unordered_map>

#include "kit/log.h"
#include "kit/text/text_codec.h"

const char* ShiftJis(const char* utf8Literal) {
    // Elements stay put when the map grows, so pointers returned earlier remain valid.
    static std::unordered_map<const char*, std::string> converted;
    auto found = converted.find(utf8Literal);
    if (found == converted.end()) {
        std::string bytes;
        if (!kit::EncodeFromUtf8(utf8Literal, kit::kCodePageShiftJis, &bytes)) {
            kit::Log("text has no Shift-JIS form, not drawn: %s", utf8Literal);
            // The empty result is cached too, so the failure is logged once.
            bytes.clear();
        }
        found = converted.emplace(utf8Literal, std::move(bytes)).first;
    }
    return found->second.c_str();
}
