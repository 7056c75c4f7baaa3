/*
 * Picks the first usable language from the request or the player's settings, puts it to use and
 * reports the outcome in the log.
 */
#include "app/player_language.h"

#include <vector>

#include "kit/log.h"
#include "kit/text/language.h"

std::string ChoosePlayerLanguage(const char* requested, const std::string& cataloguesFromProgram) {
    const std::string folder = kit::CatalogueFolder(cataloguesFromProgram);
    const std::vector<std::string> wanted = requested ? std::vector<std::string>{requested} : kit::PreferredLanguages();
    const std::string language =
        kit::ChooseLanguage(wanted, [&folder](const std::string& each) { return kit::HasCatalogue(folder, each); });
    // Only an explicit request is answered with a complaint; settings that match no catalogue fall
    // back silently.
    if (requested && language.empty())
        kit::Log("no texts in the language \"%s\"%s: the game stays in Japanese", requested,
                 folder.empty() ? " (no catalogues found)" : "");
    // Reached with an empty language too, when nothing matched. The result is then read back from
    // the kit instead of being assumed.
    if (!kit::UseLanguage(folder, language)) return "";
    if (!language.empty()) kit::Log("texts in \"%s\" from %s", language.c_str(), folder.c_str());
    return kit::LanguageInUse();
}
