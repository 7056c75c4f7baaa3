/*
 * Turns UTF-8 texts into the Shift-JIS bytes the drawing calls take and keeps each result for
 * later frames. Translated looks the text up in the current language first; TranslatedPath does
 * only the lookup and leaves the path unconverted.
 */
#include "screens/shift_jis.h"

#include <string>
#include <unordered_map>

#include "kit/log.h"
#include "kit/text/language.h"
#include "kit/text/text_codec.h"

namespace {

using Converted = std::unordered_map<const char*, std::string>;

// The key is the address, not the content, so the text behind it must stay in place. A failed
// conversion is kept as an empty string and logged once, not at every frame. The returned pointer
// survives later insertions, as the map does not move its elements.
const char* Convert(Converted* converted, const char* utf8) {
    auto found = converted->find(utf8);
    if (found == converted->end()) {
        std::string bytes;
        if (!kit::EncodeFromUtf8(utf8, kit::kCodePageShiftJis, &bytes)) {
            kit::Log("text has no Shift-JIS form, not drawn: %s", utf8);
            bytes.clear();
        }
        found = converted->emplace(utf8, std::move(bytes)).first;
    }
    return found->second.c_str();
}

}  // namespace

const char* ShiftJis(const char* utf8Literal) {
    static Converted converted;
    return Convert(&converted, utf8Literal);
}

const char* Translated(const char* context, const char* utf8Literal) {
    // Keyed by where the lookup's text lies, which another language's
    // catalogue may reuse for another text.
    static Converted converted;
    static unsigned generation = kit::LanguageGeneration();
    // Clearing frees the strings handed out earlier, so callers must not hold a result across a
    // change of language.
    if (generation != kit::LanguageGeneration()) {
        converted.clear();
        generation = kit::LanguageGeneration();
    }
    return Convert(&converted, kit::TranslateText(context, utf8Literal));
}

const char* TranslatedPath(const char* context, const char* path) { return kit::TranslateText(context, path); }
