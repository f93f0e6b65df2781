// UTF-8 and UTF-16 as the Unicode standard tabulates them (its table of well-formed UTF-8 byte
// sequences), written apart from the layer's own decoder so that each checks the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace reference {

// Length of the well-formed UTF-8 sequence that starts bytes, or 0 when none starts there.
inline size_t WellFormedLength(const uint8_t* bytes, size_t available)
{
    struct Row {
        uint8_t leadLow, leadHigh, secondLow, secondHigh;
        size_t length;
    };
    static const Row kRows[] = {
        {0x00, 0x7F, 0x00, 0x00, 1}, {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
        {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
        {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    for (const Row& row : kRows) {
        if (bytes[0] < row.leadLow || bytes[0] > row.leadHigh) continue;
        if (row.length == 1) return 1;
        if (available < row.length) return 0;
        if (bytes[1] < row.secondLow || bytes[1] > row.secondHigh) return 0;
        for (size_t k = 2; k < row.length; ++k)
            if (bytes[k] < 0x80 || bytes[k] > 0xBF) return 0;
        return row.length;
    }
    return 0;
}

// The code point of a well-formed sequence of the given length.
inline char32_t CodePointOf(const uint8_t* bytes, size_t length)
{
    static const uint8_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = bytes[0] & kLeadBits[length];
    for (size_t k = 1; k < length; ++k)
        c = c << 6 | (bytes[k] & 0x3F);
    return c;
}

inline void AppendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        out += static_cast<char16_t>(0xD800 | (c - 0x10000) >> 10);
        out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
}

inline void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    const int trailing = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    static const uint8_t kLeadMarks[] = {0, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(kLeadMarks[trailing] | c >> (6 * trailing));
    for (int k = trailing - 1; k >= 0; --k)
        out += static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F));
}

inline bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c < 0xDC00; }
inline bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c < 0xE000; }

// The code points of UTF-16 text; a surrogate without its partner stands for itself.
template <class Visit>
void ForEachCodePoint(const std::u16string& text, Visit visit)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            visit(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            visit(unit);
        }
    }
}

// Text made from any bytes, for targets whose seeds are best written as text: well-formed UTF-8
// as its characters, any other byte as the lone surrogate U+DC00 + byte.
inline std::u16string TextOfBytes(const std::string& bytes)
{
    std::u16string text;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = WellFormedLength(data + i, bytes.size() - i);
        if (length) {
            AppendUtf16(text, CodePointOf(data + i, length));
            i += length;
        } else {
            text += static_cast<char16_t>(0xDC00 + data[i++]);
        }
    }
    return text;
}

}  // namespace reference
