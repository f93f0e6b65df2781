#include "Names.h"

#include "Utf8.h"

namespace {

constexpr char16_t kEscapedByte = 0xF000;  // U+F000 + a byte a Windows name cannot hold
constexpr char16_t kStrayByte = 0xDC00;    // lone surrogate U+DC00 + a byte that is not UTF-8

// Bytes that Windows refuses in a file name; they stand as U+F000 + byte in the Windows view.
bool IsForbiddenInWindowsName(unsigned char byte)
{
    switch (byte) {
    case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|': return true;
    default: return byte >= 0x01 && byte <= 0x1F;
    }
}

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
// stray byte as a lone surrogate, text replaces it. No byte gives more than one unit, so the
// result is written into room made once.
Text16 Utf16FromBytes(const Text8& bytes, Kind kind)
{
    Text16 out(bytes.size(), u'\0');
    size_t used = 0;
    const auto put = [&out, &used](char16_t unit) { out[used++] = unit; };
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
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
        const size_t length = utf::DecodeUtf8(
            reinterpret_cast<const unsigned char*>(bytes.data()) + i, bytes.size() - i, codePoint);
        if (length > 0 && !(kind == Kind::Name && IsEscapeLookalike(codePoint))) {
            utf::EncodeUtf16(codePoint, put);
            i += length;
        } else {
            put(kind == Kind::Text ? char16_t(utf::kReplacement) : char16_t(kStrayByte + byte));
            ++i;
        }
    }
    out.resize(used);
    return out;
}

// UTF-16 to bytes: the reverse of Utf16FromBytes. Text has no stray bytes, so a lone surrogate in
// it becomes U+FFFD. No unit gives more than three bytes, so the result is written into room made
// once; ASCII, nearly every character of a path, goes straight through.
Text8 BytesFromUtf16(LPCWSTR text, int length, Kind kind)
{
    const size_t n = LengthOf(text, length);
    Text8 out(3 * n, '\0');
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
Text16 WindowsPathOf(const Text8& path) { return Utf16FromBytes(path, Kind::Name); }

Text8 Utf8Of(LPCWSTR text, int length) { return BytesFromUtf16(text, length, Kind::Text); }
Text16 Utf16Of(const Text8& text) { return Utf16FromBytes(text, Kind::Text); }

Text16 Utf16ArgumentOf(const Text8& argument)
{
    return Utf16FromBytes(argument, Kind::Argument);
}

Text8 Utf8ArgumentOf(LPCWSTR argument, int length)
{
    return BytesFromUtf16(argument, length, Kind::Argument);
}
