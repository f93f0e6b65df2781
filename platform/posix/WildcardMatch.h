// How a search mask matches a name, as Windows matches them for FindFirstFileW.
#pragma once

#include <string>

// '*' matches any run of characters, '?' one character or none at the end of the name, and
// "*.*" everything (a mask may end in ".*" or "." for a name without an extension). Letters of
// ASCII, Latin-1 and the basic Cyrillic range match in either case; other characters exactly.
bool MatchesWildcards(const std::u16string& mask, const std::u16string& name);
