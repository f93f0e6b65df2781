// Text conversion between UTF-16 and the code pages this program meets: UTF-8 and Windows-1251,
// with Windows' rules for lengths, sizes and the default character (contract: TextApi.h).
//
// The ANSI code page follows the locale that the environment names, read as setlocale would
// (newlocale of ""), without changing the process's own locale.
#include <langinfo.h>
#include <locale.h>
#include <pthread.h>
#include <strings.h>

#include "platform/linux/core/Errors.h"
#include "platform/linux/text/TextApi.h"
#include "platform/linux/text/Utf8.h"

namespace {

constexpr UINT kWindows1251 = 1251;

// Windows-1251 bytes 0x80..0xFF. 0x98 has no character; Windows maps it to U+0098 and back.
const char16_t kUpperHalf1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0: А..
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0: а..
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// The byte for c in Windows-1251, or -1 when the code page has none (no best fit: Windows'
// best-fit guesses would turn names into other names).
int ByteOf1251(char32_t c)
{
    if (c < 0x80) return static_cast<int>(c);
    if (c >= 0x0410 && c <= 0x044F) return static_cast<int>(c - 0x0410 + 0xC0);
    for (int i = 0; i < 128; ++i)
        if (kUpperHalf1251[i] == c) return 0x80 + i;
    return -1;
}

UINT CodePageOfLocale()
{
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (!locale) return CP_UTF8;  // a locale that is not installed: the C locale applies
    const char* charset = nl_langinfo_l(CODESET, locale);
    const UINT codePage = (charset && strcasecmp(charset, "CP1251") == 0) ? kWindows1251 : CP_UTF8;
    freelocale(locale);
    return codePage;
}

bool ResolveCodePage(UINT& codePage)
{
    if (codePage == CP_ACP) codePage = GetACP();
    return codePage == CP_UTF8 || codePage == kWindows1251;
}

// Counts the output and stores what fits; with no buffer (the size query) it only counts.
template <class Unit>
class Output {
public:
    Output(Unit* buffer, int size) : m_buffer(buffer), m_size(size) {}
    void Put(Unit unit)
    {
        if (m_buffer && m_count < m_size) m_buffer[m_count] = unit;
        ++m_count;
    }
    // Copies the run of ASCII units from text[i] on, which is itself in either code page, and
    // moves i past it: nearly all of a log line, in one tight loop.
    void PutAscii(LPCWSTR text, size_t length, size_t& i)
    {
        Unit* const buffer = m_buffer;
        const int room = buffer ? m_size : 0;
        int count = m_count;
        for (; i < length && text[i] < 0x80; ++i, ++count)
            if (count < room) buffer[count] = static_cast<Unit>(text[i]);
        m_count = count;
    }
    // Copies the run of units from text[i] on that UTF-8 writes in two bytes (U+0080..U+07FF:
    // Cyrillic, Greek, Latin-1) and moves i past it: the rest of a log line.
    void PutTwoByteRun(LPCWSTR text, size_t length, size_t& i)
    {
        Unit* const buffer = m_buffer;
        const int room = buffer ? m_size : 0;
        int count = m_count;
        for (; i < length && text[i] >= 0x80 && text[i] < 0x800; ++i, count += 2) {
            if (count + 1 < room) {
                buffer[count] = static_cast<Unit>(0xC0 | (text[i] >> 6));
                buffer[count + 1] = static_cast<Unit>(0x80 | (text[i] & 0x3F));
            } else if (count < room) {
                buffer[count] = static_cast<Unit>(0xC0 | (text[i] >> 6));
            }
        }
        m_count = count;
    }
    // The result Windows gives: the count, or 0 and 122 when it did not fit.
    int Finish() const
    {
        if (m_buffer && m_count > m_size) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        return m_count;
    }

private:
    Unit* m_buffer;
    int m_size;
    int m_count = 0;
};

// Read once, by whichever thread asks first (a guarded static would need the C++ run time).
pthread_once_t codePageRead = PTHREAD_ONCE_INIT;
UINT codePageOfProcess = CP_UTF8;

}  // namespace

UINT GetACP()
{
    pthread_once(&codePageRead, [] { codePageOfProcess = CodePageOfLocale(); });
    return codePageOfProcess;
}

// Lone surrogates become U+FFFD in UTF-8. Windows-1251 is converted unit by unit, as Windows
// does: each half of a surrogate pair becomes a default character of its own.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR buffer,
                        int size, LPCSTR defaultChar, LPBOOL usedDefault)
{
    if (!text || length == 0 || length < -1 || size < 0 || (size > 0 && !buffer) ||
        !ResolveCodePage(codePage)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (codePage == CP_UTF8 && (defaultChar || usedDefault)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((codePage == CP_UTF8 && flags != 0) || (flags & ~WC_NO_BEST_FIT_CHARS)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (length == -1) {
        length = 0;
        while (text[length]) ++length;
        ++length;  // the terminator is converted too
    }
    const char fallback = defaultChar ? *defaultChar : '?';
    if (usedDefault) *usedDefault = FALSE;

    Output<char> out(size > 0 ? buffer : nullptr, size);
    const auto put = [&out](char byte) { out.Put(byte); };
    for (size_t i = 0; i < static_cast<size_t>(length);) {
        if (text[i] < 0x80) {
            out.PutAscii(text, static_cast<size_t>(length), i);
            continue;
        }
        if (codePage == CP_UTF8 && text[i] < 0x800) {
            out.PutTwoByteRun(text, static_cast<size_t>(length), i);
            continue;
        }
        if (codePage == CP_UTF8) {
            const char32_t c = utf::NextCodePoint(text, static_cast<size_t>(length), i);
            utf::EncodeUtf8(utf::IsSurrogate(c) ? utf::kReplacement : c, put);
            continue;
        }
        const WCHAR unit = text[i++];
        const int byte = utf::IsSurrogate(unit) ? -1 : ByteOf1251(unit);
        if (byte < 0 && usedDefault) *usedDefault = TRUE;
        out.Put(byte < 0 ? fallback : static_cast<char>(byte));
    }
    return out.Finish();
}

// Invalid UTF-8 becomes U+FFFD, one for each byte that starts no character.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR buffer,
                        int size)
{
    if (!text || length == 0 || length < -1 || size < 0 || (size > 0 && !buffer) ||
        !ResolveCodePage(codePage)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (flags != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (length == -1) {
        length = 0;
        while (text[length]) ++length;
        ++length;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    Output<WCHAR> out(size > 0 ? buffer : nullptr, size);
    const auto put = [&out](WCHAR unit) { out.Put(unit); };
    const size_t end = static_cast<size_t>(length);
    for (size_t i = 0; i < end;) {
        if (codePage == kWindows1251) {
            const unsigned char byte = bytes[i++];
            out.Put(byte < 0x80 ? WCHAR(byte) : WCHAR(kUpperHalf1251[byte - 0x80]));
            continue;
        }
        char32_t c;
        const size_t n = utf::DecodeUtf8(bytes + i, end - i, c);
        utf::EncodeUtf16(n > 0 ? c : utf::kReplacement, put);
        i += n > 0 ? n : 1;
    }
    return out.Finish();
}
