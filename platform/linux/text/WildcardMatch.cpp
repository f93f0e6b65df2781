#include "platform/linux/text/TextApi.h"
#include "platform/linux/text/WildcardMatch.h"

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
bool MatchesNothing(const char16_t* mask, size_t maskLength, size_t from)
{
    for (size_t i = from; i < maskLength; ++i)
        if (mask[i] != u'*' && mask[i] != u'?' && mask[i] != u'.') return false;
    return true;
}

}  // namespace

// The usual single-backtrack matcher: on a mismatch, the last star takes one more character.
bool MatchesWildcards(const char16_t* mask, size_t maskLength, const char16_t* name,
                      size_t nameLength)
{
    constexpr size_t kNoStar = static_cast<size_t>(-1);
    size_t m = 0, n = 0;
    size_t starMask = kNoStar, starName = 0;
    while (n < nameLength) {
        if (m < maskLength && mask[m] == u'*') {
            starMask = m++;
            starName = n;
        } else if (m < maskLength && SameCharacter(mask[m], name[n])) {
            ++m;
            ++n;
        } else if (starMask != kNoStar) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    return MatchesNothing(mask, maskLength, m);
}
