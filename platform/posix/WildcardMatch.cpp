#include "WildcardMatch.h"

namespace {

char16_t UpperCaseOf(char16_t c)
{
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
    if (c >= 0x00E0 && c <= 0x00FE && c != 0x00F7) return static_cast<char16_t>(c - 0x20);
    if (c >= 0x0430 && c <= 0x044F) return static_cast<char16_t>(c - 0x20);
    if (c >= 0x0450 && c <= 0x045F) return static_cast<char16_t>(c - 0x50);
    return c;
}

bool SameCharacter(char16_t maskChar, char16_t nameChar)
{
    return maskChar == u'?' || UpperCaseOf(maskChar) == UpperCaseOf(nameChar);
}

// What is left of the mask when the name has run out matches if it could match nothing:
// stars, question marks and dots (the empty extension of "*.*" and "name.").
bool MatchesNothing(const std::u16string& mask, size_t from)
{
    for (size_t i = from; i < mask.size(); ++i)
        if (mask[i] != u'*' && mask[i] != u'?' && mask[i] != u'.') return false;
    return true;
}

}  // namespace

// The usual single-backtrack matcher: on a mismatch, the last star takes one more character.
bool MatchesWildcards(const std::u16string& mask, const std::u16string& name)
{
    size_t m = 0, n = 0;
    size_t starMask = std::u16string::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && SameCharacter(mask[m], name[n])) {
            ++m;
            ++n;
        } else if (starMask != std::u16string::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    return MatchesNothing(mask, m);
}
