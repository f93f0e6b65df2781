// How a search mask matches a name, as Windows matches them for FindFirstFileW.
#pragma once

#include <cstddef>

// '*' matches any run of characters, '?' one character or none at the end of the name, and
// "*.*" everything (a mask may end in ".*" or "." for a name without an extension). Letters of
// ASCII, Latin-1 and the basic Cyrillic range match in either case; other characters exactly.
bool MatchesWildcards(const char16_t* mask, size_t maskLength, const char16_t* name,
                      size_t nameLength);
// The same on terminated texts.
inline bool MatchesWildcards(const char16_t* mask, const char16_t* name)
{
    size_t maskLength = 0, nameLength = 0;
    while (mask[maskLength]) ++maskLength;
    while (name[nameLength]) ++nameLength;
    return MatchesWildcards(mask, maskLength, name, nameLength);
}
// The same on texts of a string type with data() and size(), ours or the standard one.
template <class Text>
bool MatchesWildcards(const Text& mask, const Text& name)
{
    return MatchesWildcards(mask.data(), mask.size(), name.data(), name.size());
}
