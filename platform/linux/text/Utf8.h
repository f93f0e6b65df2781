// The UTF-8 and UTF-16 forms of one character, shared by the name and code-page conversions.
#pragma once

#include <cstddef>

namespace utf {

constexpr char32_t kReplacement = 0xFFFD;

inline bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
inline bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Length of the shortest-form UTF-8 sequence at bytes (its code point in c), or 0 when the bytes
// there are not one: overlong forms, surrogates and code points past U+10FFFF are not.
inline size_t DecodeUtf8(const unsigned char* bytes, size_t available, char32_t& c)
{
    const unsigned char lead = bytes[0];
    size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, c = lead & 0x07;
    } else {
        return 0;
    }
    if (available < length) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((bytes[k] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (bytes[k] & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || IsSurrogate(c)) return 0;
    return length;
}

// The UTF-8 bytes of c, each handed to put. A lone surrogate gets its generalised three-byte
// form; callers that want strict UTF-8 replace it first.
template <class Put>
void EncodeUtf8(char32_t c, Put put)
{
    if (c < 0x80) {
        put(static_cast<char>(c));
    } else if (c < 0x800) {
        put(static_cast<char>(0xC0 | (c >> 6)));
        put(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        put(static_cast<char>(0xE0 | (c >> 12)));
        put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        put(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        put(static_cast<char>(0xF0 | (c >> 18)));
        put(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        put(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

template <class Put>
void EncodeUtf16(char32_t c, Put put)
{
    if (c < 0x10000) {
        put(static_cast<char16_t>(c));
        return;
    }
    c -= 0x10000;
    put(static_cast<char16_t>(0xD800 + (c >> 10)));
    put(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

// The character at text[i] of a text of length units, i moved past it: a surrogate pair joined,
// a lone surrogate as itself.
inline char32_t NextCodePoint(const char16_t* text, size_t length, size_t& i)
{
    const char32_t unit = text[i++];
    if (IsHighSurrogate(unit) && i < length && IsLowSurrogate(text[i]))
        return 0x10000 + ((unit - 0xD800) << 10) + (text[i++] - 0xDC00);
    return unit;
}

}  // namespace utf
