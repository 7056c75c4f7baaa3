/*
 * Turns locale settings into an ordered list of language names, picks the first that has a
 * catalogue, and holds the name in use. ChooseLanguage leaves the existence test to its caller's
 * function, for which HasCatalogue gives the answer on disk.
 */
#include "kit/text/language.h"

#include <filesystem>

namespace kit {
namespace {

std::string languageInUse;
unsigned generation = 0;

bool IsSet(const char* value) { return value && value[0] != '\0'; }

// "en_GB.UTF-8@euro" to "en_GB@euro": catalogues do not depend on the codeset.
std::string WithoutCodeset(std::string name) {
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return name;
    const size_t at = name.find('@', dot);
    return name.substr(0, dot) + (at == std::string::npos ? "" : name.substr(at));
}

bool IsPlainLocale(const std::string& name) {
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0 || name.rfind("C@", 0) == 0;
}

}  // namespace

std::vector<std::string> LanguagesFromEnvironment(const char* language, const char* lcAll, const char* lcMessages,
                                                  const char* lang) {
    const char* locale = IsSet(lcAll) ? lcAll : IsSet(lcMessages) ? lcMessages : IsSet(lang) ? lang : nullptr;
    // A plain locale wins over LANGUAGE: LC_ALL=C with LANGUAGE=de gives an empty list.
    if (!locale || IsPlainLocale(locale)) return {};
    std::vector<std::string> out;
    if (IsSet(language)) {
        const std::string list = language;
        // Empty items are skipped: "de::fr" yields "de" from 0 to 2, nothing at 3, "fr" from 4 to
        // 6, then start is 7 and the loop ends.
        for (size_t start = 0; start <= list.size();) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            const std::string each = WithoutCodeset(list.substr(start, end - start));
            if (!each.empty() && !IsPlainLocale(each)) out.push_back(each);
            start = end + 1;
        }
        return out;
    }
    out.push_back(WithoutCodeset(locale));
    return out;
}

std::string ChooseLanguage(const std::vector<std::string>& preferences,
                           const std::function<bool(const std::string&)>& hasCatalogue) {
    for (const std::string& wanted : preferences) {
        // Browsers write "en-GB" where locales have "en_GB".
        std::string name = wanted;
        for (char& c : name)
            if (c == '-') c = '_';
        // "sr_RS@latin", "sr@latin", "sr_RS", "sr", as gettext tries them.
        const size_t at = name.find('@');
        const std::string modifier = at == std::string::npos ? "" : name.substr(at);
        const std::string base = name.substr(0, at);
        const std::string language = base.substr(0, base.find('_'));
        // Every spelling of one preference comes before the next preference: for "en-GB" then
        // "fr", with catalogues "en" and "fr", "en" is chosen. Without a modifier some names
        // repeat, which only asks again.
        for (const std::string& candidate : {base + modifier, language + modifier, base, language})
            if (!candidate.empty() && hasCatalogue(candidate)) return candidate;
    }
    return "";
}

bool HasCatalogue(const std::string& folder, const std::string& language) {
    // The language becomes a folder name, so a slash or leading dot is refused; "../x" cannot step
    // out of the folder.
    if (folder.empty() || language.empty() || language.find('/') != std::string::npos || language[0] == '.')
        return false;
    // With the error code a failed lookup returns false instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(
        std::filesystem::path(folder) / language / "LC_MESSAGES" / (std::string(kTextDomain) + ".mo"), error);
}

const std::string& LanguageInUse() { return languageInUse; }
unsigned LanguageGeneration() { return generation; }

// Counts calls, not changes: noting the same name again still moves the generation.
void NoteLanguageInUse(const std::string& language) {
    languageInUse = language;
    ++generation;
}

}  // namespace kit
