// Which language a resource lookup takes when a resource exists in several.
#pragma once

#include <vector>

#include "SystemApi.h"

constexpr WORD kLanguageNeutral = 0x0000;

// The languages to try for a lookup in this language, best first, as Windows orders them: the
// language itself, its primary language, neutral; for a neutral lookup then also the user's
// language (from the locale: LC_ALL, LC_MESSAGES, LANG), its primary language and English
// (United States). A neutral lookup that finds none of these takes the first language found.
std::vector<WORD> LanguagesToTry(WORD language);

inline bool IsNeutralLookup(WORD language) { return (language & 0x3FF) == kLanguageNeutral; }
