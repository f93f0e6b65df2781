/*
 * Builds the ordered candidates that FindEntry tries against the entries matching a type and name,
 * where the first hit wins. The user's part is read from the environment on each neutral lookup,
 * and a locale that maps to nothing adds no candidates.
 */
#include "platform/linux/resources/ResourceLanguages.h"
#include "platform/linux/resources/ResourcesApi.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr WORD kEnglishUnitedStates = 0x0409;
constexpr WORD kSublanguageDefault = 0x01;

WORD PrimaryLanguageOf(WORD language) { return language & 0x3FF; }

// The user's language as a Windows language id with the default sublanguage, or neutral when
// the locale names none we know ("C", "POSIX", unset).
WORD UserLanguage()
{
    const char* locale = nullptr;
    // An empty variable counts as unset, so the search moves on to the next one.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = std::getenv(variable);
        if (locale && *locale) break;
    }
    if (!locale || !*locale) return kLanguageNeutral;
    static const struct {
        char code[3];
        WORD primary;
    } kPrimaryLanguages[] = {
        {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
        {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C},
        {"he", 0x0D}, {"hu", 0x0E}, {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
        {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18},
        {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sq", 0x1C}, {"sv", 0x1D}, {"th", 0x1E},
        {"tr", 0x1F}, {"id", 0x21}, {"uk", 0x22}, {"be", 0x23}, {"sl", 0x24}, {"et", 0x25},
        {"lv", 0x26}, {"lt", 0x27}, {"vi", 0x2A}, {"kk", 0x3F},
    };
    if (std::strlen(locale) < 2) return kLanguageNeutral;
    // The length check keeps this index within the string, at worst on its NUL. Without the
    // separator test, "fil" would match "fi".
    const char end = locale[2];
    if (end != 0 && end != '_' && end != '.' && end != '@') return kLanguageNeutral;
    // The region is ignored: "de_AT.UTF-8" gives 1 << 10 | 0x07 = 0x0407.
    for (const auto& known : kPrimaryLanguages)
        if (std::strncmp(locale, known.code, 2) == 0)
            return static_cast<WORD>(kSublanguageDefault << 10 | known.primary);
    return kLanguageNeutral;
}

}  // namespace

Array<WORD> LanguagesToTry(WORD language)
{
    if (!IsNeutralLookup(language)) return {language};
    // Repeats only cost a second pass: language 0 with "en_GB" gives 0, 0, 0x0409, 0x0009, 0x0409.
    Array<WORD> order{language, kLanguageNeutral};
    const WORD user = UserLanguage();
    if (user != kLanguageNeutral) {
        order.push_back(user);
        order.push_back(PrimaryLanguageOf(user));
    }
    order.push_back(kEnglishUnitedStates);
    return order;
}
