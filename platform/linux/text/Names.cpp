#include "platform/linux/text/Names.h"

#include "platform/linux/text/TextApi.h"
#include "platform/linux/text/Utf8.h"

namespace {

constexpr char16_t kEscapedByte = 0xF000;  // U+F000 + a byte a Windows name cannot hold
constexpr char16_t kStrayByte = 0xDC00;    // lone surrogate U+DC00 + a byte that is not UTF-8

// Bytes that Windows refuses in a file name; they stand as U+F000 + byte in the Windows view.
constexpr bool IsForbiddenInWindowsName(unsigned char byte)
{
    switch (byte) {
    case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|': return true;
    default: return byte >= 0x01 && byte <= 0x1F;
    }
}

// The ASCII bytes that stand for themselves in a name's Windows view (all but '/' and the
// forbidden ones): nearly every byte of every name listed, so a look-up.
struct AsciiTable {
    bool plain[0x80];
};

constexpr AsciiTable PlainInNames()
{
    AsciiTable table = {};
    for (unsigned byte = 0; byte < 0x80; ++byte)
        table.plain[byte] =
            byte != '/' && !IsForbiddenInWindowsName(static_cast<unsigned char>(byte));
    return table;
}

constexpr AsciiTable kPlainInNames = PlainInNames();

size_t LengthOf(LPCWSTR text, int length)
{
    if (!text) return 0;
    if (length >= 0) return static_cast<size_t>(length);
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

bool IsEscapeLookalike(char32_t c) { return c >= kEscapedByte && c <= kEscapedByte + 0xFF; }
bool IsStrayByte(char32_t c) { return c >= kStrayByte + 0x80 && c <= kStrayByte + 0xFF; }

enum class Kind { Name, Argument, Text };

// UTF-8 bytes to UTF-16. Names also map '/' and the forbidden bytes; names and arguments keep a
// stray byte as a lone surrogate, text replaces it. No byte gives more than one unit, so out has
// room for count units; the count of units written.
size_t Utf16FromBytes(const char* text, size_t count, Kind kind, char16_t* out)
{
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(text);
    size_t used = 0;
    const auto put = [out, &used](char16_t unit) { out[used++] = unit; };
    for (size_t i = 0; i < count;) {
        const unsigned char byte = bytes[i];
        if (byte < 0x80 && (kind != Kind::Name || kPlainInNames.plain[byte])) {
            out[used++] = byte;  // ASCII, but for a name's few special bytes
            ++i;
            continue;
        }
        if (kind == Kind::Name && byte == '/') {
            put(u'\\');
            ++i;
            continue;
        }
        if (kind == Kind::Name && IsForbiddenInWindowsName(byte)) {
            put(static_cast<char16_t>(kEscapedByte + byte));
            ++i;
            continue;
        }
        char32_t codePoint;
        const size_t length = utf::DecodeUtf8(bytes + i, count - i, codePoint);
        if (length > 0 && !(kind == Kind::Name && IsEscapeLookalike(codePoint))) {
            utf::EncodeUtf16(codePoint, put);
            i += length;
        } else {
            put(kind == Kind::Text ? char16_t(utf::kReplacement) : char16_t(kStrayByte + byte));
            ++i;
        }
    }
    return used;
}

Text16 Utf16TextFromBytes(const Text8& bytes, Kind kind)
{
    Text16 out;
    out.resize_for_overwrite(bytes.size());
    out.resize(Utf16FromBytes(bytes.c_str(), bytes.size(), kind, out.data()));
    return out;
}

// UTF-16 to bytes: the reverse of Utf16FromBytes. Text has no stray bytes, so a lone surrogate in
// it becomes U+FFFD. No unit gives more than three bytes, so the result is written into room made
// once; ASCII, nearly every character of a path, goes straight through.
Text8 BytesFromUtf16(LPCWSTR text, int length, Kind kind)
{
    const size_t n = LengthOf(text, length);
    Text8 out;
    out.resize_for_overwrite(3 * n);
    // Written through a pointer of its own: a store through the text's buffer could otherwise
    // be the text's own bookkeeping, for all the compiler knows, and is reloaded every time.
    char* const room = out.data();
    size_t used = 0;
    const auto put = [room, &used](char byte) { room[used++] = byte; };
    const char slash = kind == Kind::Name ? '/' : '\\';
    for (size_t i = 0; i < n;) {
        if (text[i] < 0x80) {  // a run of ASCII, counted in a register of its own
            size_t at = used;
            for (; i < n && text[i] < 0x80; ++i) {
                const char byte = static_cast<char>(text[i]);
                room[at++] = byte == '\\' ? slash : byte;
            }
            used = at;
            continue;
        }
        const char32_t c = utf::NextCodePoint(text, n, i);
        if (kind == Kind::Name && IsEscapeLookalike(c) &&
            IsForbiddenInWindowsName(static_cast<unsigned char>(c - kEscapedByte))) {
            put(static_cast<char>(c - kEscapedByte));
        } else if (kind != Kind::Text && IsStrayByte(c)) {
            put(static_cast<char>(c - kStrayByte));
        } else {
            utf::EncodeUtf8(kind == Kind::Text && utf::IsSurrogate(c) ? utf::kReplacement : c, put);
        }
    }
    out.resize(used);
    return out;
}

}  // namespace

Text8 LinuxPathOf(LPCWSTR path, int length)
{
    return BytesFromUtf16(path, length, Kind::Name);
}
Text16 WindowsPathOf(const Text8& path) { return Utf16TextFromBytes(path, Kind::Name); }

size_t WindowsNameInto(const char* name, size_t length, char16_t* out)
{
    const size_t units = Utf16FromBytes(name, length, Kind::Name, out);
    out[units] = 0;
    return units;
}

Text8 Utf8Of(LPCWSTR text, int length) { return BytesFromUtf16(text, length, Kind::Text); }
Text16 Utf16Of(const Text8& text) { return Utf16TextFromBytes(text, Kind::Text); }

Text16 Utf16ArgumentOf(const Text8& argument)
{
    return Utf16TextFromBytes(argument, Kind::Argument);
}

Text8 Utf8ArgumentOf(LPCWSTR argument, int length)
{
    return BytesFromUtf16(argument, length, Kind::Argument);
}
