// The browser's catalogue lookup: the page's languages through SDL, the
// catalogues in the page's data under /game/locale, read by MoCatalogue.
#include <SDL.h>

#include <fstream>
#include <sstream>
#include <string>

#include "kit/log.h"
#include "kit/text/language.h"
#include "kit/text/mo_catalogue.h"

namespace kit {
namespace {
MoCatalogue catalogue;
}

std::vector<std::string> PreferredLanguages() {
    std::vector<std::string> out;
    // SDL reads navigator.languages here.
    SDL_Locale* locales = SDL_GetPreferredLocales();
    for (const SDL_Locale* each = locales; each && each->language; ++each)
        out.push_back(each->country ? std::string(each->language) + "_" + each->country : std::string(each->language));
    SDL_free(locales);
    return out;
}

// The page puts them there, wherever the program came from.
std::string CatalogueFolder(const std::string&) { return "/game/locale"; }

bool UseLanguage(const std::string& folder, const std::string& language) {
    catalogue = MoCatalogue{};
    NoteLanguageInUse("");
    if (language.empty()) return true;
    if (!HasCatalogue(folder, language)) return false;
    const std::string path = folder + "/" + language + "/LC_MESSAGES/" + kTextDomain + ".mo";
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    std::string why;
    if (!file || !catalogue.Parse(bytes.str(), &why)) {
        Log("%s: %s; the texts stay as written", path.c_str(), why.empty() ? "cannot be read" : why.c_str());
        return false;
    }
    NoteLanguageInUse(language);
    return true;
}

const char* TranslateText(const char* context, const char* key) {
    const char* found = catalogue.Find(std::string(context) + '\x04' + key);
    return found ? found : key;
}

}  // namespace kit
