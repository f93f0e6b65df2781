// Which language a resource lookup takes when a resource exists in several.
#pragma once

#include "platform/linux/resources/ResourcesApi.h"
#include "platform/linux/core/Array.h"

constexpr WORD kLanguageNeutral = 0x0000;

// The languages to try for a lookup in this language, best first. A lookup in a language finds
// that language only. A neutral one (primary language 0) takes the resource in whatever
// language it exists: its own, neutral, the user's language (from the locale: LC_ALL, LC_MESSAGES,
// LANG), its primary language, English (United States), and failing all of these the first found.
Array<WORD> LanguagesToTry(WORD language);

inline bool IsNeutralLookup(WORD language) { return (language & 0x3FF) == kLanguageNeutral; }
