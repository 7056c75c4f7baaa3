// The desktop's catalogue lookup: glibc's gettext, with the catalogues beside
// the program (the build tree) or in the install tree's share/locale.
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/log.h"
#include "kit/text/language.h"

// gettext's counter of catalogue changes: its cache of looked-up texts is
// only dropped when it moves (the way the gettext manual changes language).
extern "C" int _nl_msg_cat_cntr;

namespace kit {

std::vector<std::string> PreferredLanguages() {
    return LanguagesFromEnvironment(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                    std::getenv("LANG"));
}

std::string CatalogueFolder(const std::string& fromProgram) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "";
    for (const std::string& relative : {std::string("locale"), fromProgram}) {
        if (relative.empty()) continue;
        const std::filesystem::path folder = (program.parent_path() / relative).lexically_normal();
        if (std::filesystem::is_directory(folder, error)) return folder.string();
    }
    return "";
}

bool UseLanguage(const std::string& folder, const std::string& language) {
    if (language.empty() || !HasCatalogue(folder, language)) {
        NoteLanguageInUse("");
        return language.empty();
    }
    // gettext reads LANGUAGE only under a locale other than C, and the
    // player's own locale need not be installed: C.UTF-8 is built into glibc
    // and changes nothing else (only the messages category is set).
    if (!std::setlocale(LC_MESSAGES, "C.UTF-8")) {
        Log("no C.UTF-8 locale: the texts stay as written");
        NoteLanguageInUse("");
        return false;
    }
    setenv("LANGUAGE", language.c_str(), 1);
    ++_nl_msg_cat_cntr;
    bindtextdomain(kTextDomain, folder.c_str());
    bind_textdomain_codeset(kTextDomain, "UTF-8");
    NoteLanguageInUse(language);
    return true;
}

const char* TranslateText(const char* context, const char* key) {
    if (LanguageInUse().empty()) return key;
    // gettext's form for a text with a context: the two joined by EOT.
    const std::string entry = std::string(context) + '\x04' + key;
    const char* found = dgettext(kTextDomain, entry.c_str());
    return found == entry.c_str() ? key : found;
}

}  // namespace kit
