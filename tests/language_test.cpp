// Choosing the player's language from the locale variables, and reading the
// built catalogues both ways the game does: glibc's gettext on the desktop,
// MoCatalogue in the browser.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/player_language.h"
#include "kit/text/language.h"
#include "kit/text/mo_catalogue.h"
#include "screens/shift_jis.h"

namespace {

using Languages = std::vector<std::string>;

// The columns stand in the order of the call's arguments, and nullptr means an unset variable. The
// first of LC_ALL, LC_MESSAGES and LANG with a value names the locale. Its codeset is dropped but
// its modifier kept, so "de_DE.UTF-8@euro" becomes "de_DE@euro". Unless that locale is C or POSIX,
// a LANGUAGE list then replaces it, with blank items skipped.
TEST(PlayerLanguage, FollowsTheLocaleVariablesAsGettextDoes) {
    const struct {
        const char *language, *lcAll, *lcMessages, *lang;
        Languages want;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, {}},
        {nullptr, nullptr, nullptr, "en_GB.UTF-8", {"en_GB"}},
        {nullptr, nullptr, "de_DE.UTF-8@euro", "en_GB.UTF-8", {"de_DE@euro"}},
        {nullptr, "ja_JP.UTF-8", "de_DE.UTF-8", "en_GB.UTF-8", {"ja_JP"}},
        {nullptr, "", "", "fr_FR", {"fr_FR"}},                   // empty counts as unset
        {"fr:en_US.UTF-8", nullptr, nullptr, "de_DE.UTF-8", {"fr", "en_US"}},
        {"fr:en", nullptr, nullptr, "C", {}},                     // LANGUAGE is not read under C
        {"fr:en", "POSIX", nullptr, "de_DE", {}},
        {nullptr, nullptr, nullptr, "C.UTF-8", {}},
        {"::en::", nullptr, nullptr, "de_DE", {"en"}},
    };
    // A null char pointer must not be streamed, so unset variables print as "-". The parentheses
    // are needed because << binds tighter than ?:.
    for (const auto& c : cases)
        EXPECT_EQ(kit::LanguagesFromEnvironment(c.language, c.lcAll, c.lcMessages, c.lang), c.want)
            << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
            << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
}

TEST(PlayerLanguage, TakesTheFirstPreferenceWithACatalogue) {
    // Matches exact names only, so the shortening must happen in ChooseLanguage: "en_GB" is found
    // as "en", and "sr_RS@latin" loses its territory but keeps its modifier. A preference is tried
    // in both forms before the next one, which is why "ja_JP" wins over the later "en".
    const auto has = [](const std::string& l) { return l == "en" || l == "ja" || l == "sr@latin"; };
    const struct {
        Languages wanted;
        std::string chosen;
    } cases[] = {
        {{}, ""},
        {{"en_GB"}, "en"},
        {{"en-US"}, "en"},  // a browser's way of writing it
        {{"de_DE", "ja_JP", "en"}, "ja"},
        {{"de", "fr"}, ""},
        {{"sr_RS@latin"}, "sr@latin"},
        {{"../en"}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(kit::ChooseLanguage(c.wanted, has), c.chosen) << c.wanted.size();
}

// A file that cannot be opened gives an empty string, so callers notice it through Parse or the
// size check.
std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

const std::string kCatalogues = PITAPITA_BINARY_DIR "/locale";

// The chosen language stays in force between calls, so the lookups below depend on the choice made
// just before them.
TEST(PlayerLanguage, EnglishCataloguesTextsAndTheJapaneseAsWritten) {
    ASSERT_TRUE(kit::HasCatalogue(kCatalogues, "en"));
    ASSERT_EQ(ChoosePlayerLanguage("en"), "en");
    EXPECT_STREQ(kit::TranslateText("funwari-round_s120", "ぷれい"), "Play");
    EXPECT_STREQ(Translated("funwari-round_s120", "しゅうりょう"), "Quit");
    // The same Japanese text in two places can say two things in English.
    EXPECT_STRNE(kit::TranslateText("default font|Y", "（未実装）"), kit::TranslateText("default font|START", "（未実装）"));
    const char* untranslated = "ないもの";
    // Compares pointers, not text: a missing entry must hand back the very pointer passed in.
    EXPECT_EQ(kit::TranslateText("funwari-round", untranslated), untranslated);

    EXPECT_EQ(ChoosePlayerLanguage("ja"), "ja");
    EXPECT_STREQ(kit::TranslateText("funwari-round_s120", "ぷれい"), "ぷれい");
    // Translated gives Shift-JIS bytes where TranslateText gives the source's own encoding; for
    // ASCII such as "Quit" the two agree.
    EXPECT_STREQ(Translated("funwari-round_s120", "しゅうりょう"), ShiftJis("しゅうりょう"));

    // No catalogue (a language the game lacks, an odd value): the texts as written.
    for (const char* odd : {"zz", "../../etc", ""}) {
        EXPECT_EQ(ChoosePlayerLanguage(odd), "") << odd;
        EXPECT_STREQ(kit::TranslateText("funwari-round_s120", "ぷれい"), "ぷれい") << odd;
    }
    EXPECT_TRUE(kit::UseLanguage(kCatalogues, ""));
}

TEST(MoCatalogue, ReadsTheBuiltCatalogueAsGettextDoes) {
    kit::MoCatalogue catalogue;
    std::string why;
    ASSERT_TRUE(catalogue.Parse(ReadBytes(kCatalogues + "/en/LC_MESSAGES/pitapitabox.mo"), &why)) << why;
    // A key is the context, the byte 4, then the source text.
    ASSERT_NE(catalogue.Find(std::string("funwari-round_s120\x04") + "ぷれい"), nullptr);
    EXPECT_STREQ(catalogue.Find(std::string("funwari-round_s120\x04") + "ぷれい"), "Play");
    EXPECT_EQ(catalogue.Find("funwari-round\x04ないもの"), nullptr);
}

TEST(MoCatalogue, RefusesDamagedFilesWithoutReadingPastThem) {
    const std::string good = ReadBytes(kCatalogues + "/en/LC_MESSAGES/pitapitabox.mo");
    // The header is seven 32-bit words, 28 bytes, so the patches below, at offsets up to 16, stay
    // inside the string.
    ASSERT_GT(good.size(), 28u);
    // Returns a copy with four bytes replaced, low byte first: 0x20000 at 4 writes 00 00 02 00 to
    // bytes 4 to 7.
    auto patched = [&good](size_t at, uint32_t value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    // Words 8, 12 and 16 hold the entry count and the offsets of the key and text tables. A table
    // entry takes eight bytes, so a key table at size - 4 has room for half of one. Adding eight
    // to 0xFFFFFFF8 wraps to 0 in 32 bits, so a bounds check done in that width would let it
    // through.
    const struct {
        std::string bytes;
        const char* what;
    } cases[] = {
        {"", "empty"},
        {good.substr(0, 12), "header cut short"},
        {patched(0, 0x12345678), "wrong magic"},
        {patched(4, 0x20000), "unknown revision"},
        {patched(8, 0x7FFFFFFF), "count beyond the file"},
        {patched(12, static_cast<uint32_t>(good.size() - 4)), "key table at the end"},
        {patched(16, 0xFFFFFFF8), "text table far outside"},
        {good.substr(0, good.size() - 1), "last text's NUL cut off"},
    };
    for (const auto& c : cases) {
        kit::MoCatalogue catalogue;
        std::string why;
        EXPECT_FALSE(catalogue.Parse(c.bytes, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        // Entries read before the damage was met must not remain after a failed Parse.
        EXPECT_EQ(catalogue.size(), 0u) << c.what;
    }
}

}  // namespace
