// Text conversion between UTF-16 and the code pages (UTF-8, Windows-1251, and the ANSI code page
// of the locale the fuzzer runs under: LC_ALL=ru_RU.CP1251 or LC_ALL=C.UTF-8). Each result is
// checked against a model written apart from the layer; the size query must agree with the
// conversion, and a buffer too small fails with 122 without a byte written beyond its size.
#include <iconv.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "ReferenceUtf.h"
#include "platform/system/SystemApi.h"

namespace {

constexpr UINT kWindows1251 = 1251;
constexpr char16_t kReplacement = 0xFFFD;

// Windows-1251 as the C library knows it, but for 0x98: it has no character, and Windows maps it
// to U+0098 and back.
struct Table1251 {
    char16_t characterOf[256];
    std::vector<int> byteOf = std::vector<int>(0x10000, -1);  // -1: no byte for that unit
};

Table1251 MakeTable1251()
{
    Table1251 table;
    iconv_t converter = iconv_open("UTF-16LE", "CP1251");
    FUZZ_CHECK(converter != reinterpret_cast<iconv_t>(-1), "the C library converts CP1251");
    for (int byte = 0; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        unsigned char out[4] = {};
        char* inCursor = &in;
        char* outCursor = reinterpret_cast<char*>(out);
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        const bool converted =
            iconv(converter, &inCursor, &inLeft, &outCursor, &outLeft) != static_cast<size_t>(-1);
        FUZZ_CHECK(converted == (byte != 0x98), "the C library has all of CP1251 but 0x98");
        table.characterOf[byte] =
            converted ? static_cast<char16_t>(out[0] | out[1] << 8) : char16_t(0x98);
    }
    iconv_close(converter);
    for (int byte = 0; byte < 256; ++byte)
        table.byteOf[table.characterOf[byte]] = byte;
    return table;
}

const Table1251& The1251Table()
{
    static const Table1251 table = MakeTable1251();
    return table;
}

// The ANSI code page the environment asks for, read as the C library reads the locale.
UINT CodePageOfEnvironment()
{
    const char* locale = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if ((locale = std::getenv(variable)) && *locale) break;
    if (!locale) return CP_UTF8;
    const char* charset = std::strchr(locale, '.');
    return charset && strncasecmp(charset + 1, "CP1251", 6) == 0 ? kWindows1251 : CP_UTF8;
}

std::u16string ModelToWide(UINT codePage, const std::string& bytes)
{
    std::u16string out;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t i = 0; i < bytes.size();) {
        if (codePage == kWindows1251) {
            out += The1251Table().characterOf[data[i++]];
            continue;
        }
        const size_t length = reference::WellFormedLength(data + i, bytes.size() - i);
        if (length) {
            reference::AppendUtf16(out, reference::CodePointOf(data + i, length));
            i += length;
        } else {
            out += kReplacement;  // one for each byte that starts no character
            ++i;
        }
    }
    return out;
}

// Windows-1251 is a single-byte code page: every UTF-16 unit is one character there, so a
// surrogate (paired or not) is one unit with no byte, as Windows and Wine convert it.
std::string ModelToBytes(UINT codePage, const std::u16string& text, char defaultChar,
                         bool& usedDefault)
{
    std::string out;
    usedDefault = false;
    if (codePage == CP_UTF8) {
        reference::ForEachCodePoint(text, [&out](char32_t c) {
            const bool surrogate = c >= 0xD800 && c < 0xE000;
            reference::AppendUtf8(out, surrogate ? char32_t(kReplacement) : c);
        });
        return out;
    }
    for (char16_t unit : text) {
        const int byte = The1251Table().byteOf[unit];
        usedDefault = usedDefault || byte < 0;
        out += byte < 0 ? defaultChar : static_cast<char>(byte);
    }
    return out;
}

struct Options {
    UINT codePage;      // as passed: CP_UTF8, 1251 or CP_ACP
    UINT actualPage;    // the one it names
    bool terminated;    // length -1: the text up to and with its NUL
    bool withDefault;   // a default character given
    bool withUsedFlag;  // a used-default flag given
    char defaultChar;
    size_t shortfall;  // how many units the small buffer lacks
};

Options ReadOptions(FuzzInput& input)
{
    const uint8_t bits = input.Byte();
    Options options{};
    static const UINT kPages[] = {CP_UTF8, kWindows1251, CP_ACP, CP_ACP};
    options.codePage = kPages[bits & 3];
    options.actualPage = options.codePage == CP_ACP ? CodePageOfEnvironment() : options.codePage;
    options.terminated = bits & 4;
    options.withDefault = bits & 8;
    options.withUsedFlag = bits & 16;
    options.defaultChar = static_cast<char>(input.Byte());
    options.shortfall = 1 + input.Count(64);
    return options;
}

// What a conversion into a buffer of exactly size units gives, the buffer read back.
template <class Unit, class Convert>
int ConvertInto(size_t size, std::basic_string<Unit>& result, Convert convert)
{
    std::vector<Unit> buffer(size);  // exactly size: AddressSanitizer sees any unit beyond
    const int count = convert(buffer.data(), static_cast<int>(size));
    result.assign(buffer.data(), count > 0 ? static_cast<size_t>(count) : 0);
    return count;
}

// The size query, the exact buffer and a buffer too small, for a conversion whose model gives
// expected.
template <class Unit, class Convert>
void CheckSizes(const std::basic_string<Unit>& expected, const Options& options, Convert convert)
{
    SetLastError(0);
    const int needed = convert(nullptr, 0);
    FUZZ_CHECK(needed == static_cast<int>(expected.size()),
               "the size query gives the model's size");

    std::basic_string<Unit> result;
    FUZZ_CHECK(ConvertInto(expected.size(), result, convert) == needed,
               "a buffer of the queried size takes the whole text");
    FUZZ_CHECK(result == expected, "the conversion gives the model's text");

    if (expected.size() < 2) return;
    const size_t small =
        expected.size() > options.shortfall ? expected.size() - options.shortfall : 1;
    SetLastError(0);
    FUZZ_CHECK(ConvertInto(small, result, convert) == 0, "a buffer too small takes nothing");
    FUZZ_CHECK(GetLastError() == ERROR_INSUFFICIENT_BUFFER, "a buffer too small fails with 122");
}

void CheckToWide(const Options& options, const std::string& bytes)
{
    const std::string text = options.terminated ? bytes.substr(0, bytes.find('\0')) + '\0' : bytes;
    const int length = options.terminated ? -1 : static_cast<int>(text.size());
    const auto convert = [&](WCHAR* buffer, int size) {
        return MultiByteToWideChar(options.codePage, 0, text.data(), length, buffer, size);
    };
    if (text.empty()) {
        SetLastError(0);
        FUZZ_CHECK(convert(nullptr, 0) == 0 && GetLastError() == ERROR_INVALID_PARAMETER,
                   "an empty text is refused with 87");
        return;
    }
    CheckSizes(ModelToWide(options.actualPage, text), options, convert);
}

void CheckToBytes(const Options& options, const std::u16string& units)
{
    const std::u16string text =
        options.terminated ? units.substr(0, units.find(u'\0')) + u'\0' : units;
    const int length = options.terminated ? -1 : static_cast<int>(text.size());
    BOOL usedDefault = -1;
    const auto convert = [&](char* buffer, int size) {
        return WideCharToMultiByte(options.codePage, 0, text.data(), length, buffer, size,
                                   options.withDefault ? &options.defaultChar : nullptr,
                                   options.withUsedFlag ? &usedDefault : nullptr);
    };
    if (text.empty()) {
        SetLastError(0);
        FUZZ_CHECK(convert(nullptr, 0) == 0 && GetLastError() == ERROR_INVALID_PARAMETER,
                   "an empty text is refused with 87");
        return;
    }
    if (options.actualPage == CP_UTF8 && (options.withDefault || options.withUsedFlag)) {
        SetLastError(0);
        FUZZ_CHECK(convert(nullptr, 0) == 0 && GetLastError() == ERROR_INVALID_PARAMETER,
                   "UTF-8 takes no default character and no used-default flag");
        return;
    }
    bool modelUsedDefault = false;
    const std::string expected =
        ModelToBytes(options.actualPage, text, options.withDefault ? options.defaultChar : '?',
                     modelUsedDefault);
    CheckSizes(expected, options, convert);
    if (options.withUsedFlag) {
        std::string ignored;
        ConvertInto(expected.size(), ignored, convert);
        FUZZ_CHECK(usedDefault == (modelUsedDefault ? TRUE : FALSE),
                   "the used-default flag tells whether the default character was used");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const UINT expected = CodePageOfEnvironment();
    FUZZ_CHECK(GetACP() == expected, "the ANSI code page is the locale's");
    std::fprintf(stderr, "code_page_fuzzer: ANSI code page %u\n", GetACP());
    The1251Table();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const Options options = ReadOptions(input);
    const std::string bytes = input.Rest();
    CheckToWide(options, bytes);
    FuzzInput units(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    CheckToBytes(options, units.Units(bytes.size() / 2));
    return 0;
}
