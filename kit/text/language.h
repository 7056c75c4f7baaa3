// The player's language: which of the game's message catalogues is read, as
// Linux programs choose one (in a browser, by the page's languages), and the
// lookup in it. The game's texts are written in Japanese and are the
// catalogues' keys, so without a catalogue they show as written.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kit {

// The catalogues' name: <folder>/<language>/LC_MESSAGES/pitapitabox.mo.
constexpr const char* kTextDomain = "pitapitabox";

// The languages the player asks for, best first, as locale names without
// codeset ("en_GB", "pt_BR", "ja"); empty for the C and POSIX locales. On the
// desktop: the first set of LC_ALL, LC_MESSAGES and LANG, or, when that is a
// real locale, the LANGUAGE list instead (gettext's rules). In a browser: the
// page's navigator.languages.
std::vector<std::string> PreferredLanguages();

// The locale-variable rules of PreferredLanguages on given values (null for
// unset), so they can be checked without touching the environment.
std::vector<std::string> LanguagesFromEnvironment(const char* language, const char* lcAll, const char* lcMessages,
                                                  const char* lang);

// The first preference that has a catalogue, trying "en_GB" before "en"; ""
// when none has, which means the texts as written.
std::string ChooseLanguage(const std::vector<std::string>& preferences,
                           const std::function<bool(const std::string&)>& hasCatalogue);

// Where the catalogues are: beside the program (a build tree), else at
// fromProgram, a path relative to the program's folder (an install tree);
// "" when neither has them.
std::string CatalogueFolder(const std::string& fromProgram);
bool HasCatalogue(const std::string& folder, const std::string& language);

// Reads texts from then on in this language's catalogue in folder; "" (or a
// language without a readable catalogue: false) means the texts as written.
bool UseLanguage(const std::string& folder, const std::string& language);
// The language UseLanguage set, "" for the texts as written.
const std::string& LanguageInUse();
// Counts UseLanguage calls, so callers that keep texts know when to drop them.
unsigned LanguageGeneration();

// The text for a UTF-8 key in a context (where it is shown, which names the
// font that draws it), in the language in use; the key itself when the
// catalogue has none. Valid until the next UseLanguage.
const char* TranslateText(const char* context, const char* key);

}  // namespace kit

namespace kit {
// For the backends' UseLanguage.
void NoteLanguageInUse(const std::string& language);
}  // namespace kit
