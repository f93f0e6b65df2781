/*
 * Keeps a wide text in one malloc block that grows by doubling, and formats numbers and texts into
 * it. Assign replaces the text and Append extends it; both get their room from Reserve, and
 * neither may be given a text in the block it changes. FormatV gathers its output in a separate
 * FormatBuffer and assigns it at the end. While a block exists, m_length stays below m_capacity,
 * which leaves room for the terminator.
 */
#include "platform/classlib/AfxString.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/classlib/AfxResource.h"

namespace {

const WCHAR kEmpty[1] = {0};
// The longest text a string holds, so that no size computation can overflow.
const int kMaxLength = 0x3FFFFFFF;

// Whether text lies in a string's block: such a text moves or is overwritten when the string
// changes, so it has to be copied first.
bool PointsInto(LPCWSTR text, const WCHAR* data, int capacity)
{
    // Compared as addresses: the text may lie in another block, which < on pointers leaves open.
    const auto at = reinterpret_cast<uintptr_t>(text);
    const auto first = reinterpret_cast<uintptr_t>(data);
    return data && text && at >= first && at < reinterpret_cast<uintptr_t>(data + capacity);
}

}  // namespace

int WideLength(LPCWSTR text)
{
    int length = 0;
    if (text)
        while (text[length]) ++length;
    return length;
}

CString::CString(LPCWSTR text) { Assign(text, WideLength(text)); }
// The text need not be terminated, but must hold length characters; a negative length counts as 0.
CString::CString(LPCWSTR text, int length) { Assign(text, length > 0 ? length : 0); }
CString::CString(WCHAR ch) { Assign(&ch, 1); }
CString::CString(const CString& other) { Assign(other.m_data, other.m_length); }

// Takes over the block and leaves the other an empty string without one, so the block is freed
// once.
CString::CString(CString&& other) noexcept
    : m_data(other.m_data), m_length(other.m_length), m_capacity(other.m_capacity)
{
    other.m_data = nullptr;
    other.m_length = other.m_capacity = 0;
}

CString::~CString() { std::free(m_data); }

CString& CString::operator=(const CString& other)
{
    // Assign blanks the text before copying, so assigning a string to itself would lose it.
    if (this != &other) Assign(other.m_data, other.m_length);
    return *this;
}

CString& CString::operator=(CString&& other) noexcept
{
    // Without this test a self-move would free the block and then keep using it.
    if (this != &other) {
        std::free(m_data);
        m_data = other.m_data;
        m_length = other.m_length;
        m_capacity = other.m_capacity;
        other.m_data = nullptr;
        other.m_length = other.m_capacity = 0;
    }
    return *this;
}

CString& CString::operator=(LPCWSTR text)
{
    if (!PointsInto(text, m_data, m_capacity)) {
        Assign(text, WideLength(text));
        return *this;
    }
    CString copy(text);  // a text inside this string would be overwritten while it is copied
    // The cast selects the move assignment, which frees the old block and takes the copy's.
    return *this = static_cast<CString&&>(copy);
}

CString& CString::operator+=(const CString& other)
{
    if (this == &other) {
        // Append may move the block while still reading from it, so doubling a string works from a
        // copy.
        CString copy(other);
        Append(copy.m_data, copy.m_length);
    } else {
        Append(other.m_data, other.m_length);
    }
    return *this;
}

CString& CString::operator+=(LPCWSTR text)
{
    if (!PointsInto(text, m_data, m_capacity)) {
        Append(text, WideLength(text));
        return *this;
    }
    CString copy(text);  // growing may move the text
    Append(copy.m_data, copy.m_length);
    return *this;
}

CString& CString::operator+=(WCHAR ch)
{
    Append(&ch, 1);
    return *this;
}

// Keeps the block, so the next text can reuse the room.
void CString::Empty() { m_length = 0; if (m_data) m_data[0] = 0; }

// Gives a valid empty text when there is no block, so callers never get null.
LPCWSTR CString::GetString() const { return m_data ? m_data : kEmpty; }

// Makes room for length characters and a terminator, so the capacity must exceed length: 15
// characters fit a block of 16, 16 need 32, and 40 need 64. The text and m_length are left alone.
bool CString::Reserve(int length)
{
    if (length < m_capacity) return true;
    if (length >= kMaxLength) return false;
    int capacity = m_capacity ? m_capacity : 16;
    while (capacity <= length) capacity = capacity < kMaxLength / 2 ? capacity * 2 : kMaxLength;
    void* grown = std::realloc(m_data, sizeof(WCHAR) * static_cast<size_t>(capacity));
    // A failed realloc leaves the old block valid, so m_data is replaced only after this test.
    if (!grown) return false;
    m_data = static_cast<WCHAR*>(grown);
    m_capacity = capacity;
    return true;
}

void CString::Assign(LPCWSTR text, int length)
{
    m_length = 0;
    if (m_data) m_data[0] = 0;  // empty, also when the room below cannot be had
    // A length of 0 needs no block and returns before text is read, so null is allowed with it.
    if (length == 0 || !Reserve(length)) return;
    std::memcpy(m_data, text, sizeof(WCHAR) * static_cast<size_t>(length));
    m_data[length] = 0;
    m_length = length;
}

// When room cannot be had, the old text stays as it was. Two lengths within kMaxLength add up to
// at most 0x7FFFFFFE, which still fits an int.
void CString::Append(LPCWSTR text, int length)
{
    if (length <= 0 || !Reserve(m_length + length)) return;
    std::memcpy(m_data + m_length, text, sizeof(WCHAR) * static_cast<size_t>(length));
    m_length += length;
    m_data[m_length] = 0;
}

LPWSTR CString::GetBuffer(int minLength)
{
    // A small minLength still covers the present text, which is kept.
    const int length = minLength > m_length ? minLength : m_length;
    if (!Reserve(length)) return nullptr;
    // Clears from the old end through index length, so a caller that fills minLength characters
    // still finds a terminator after them. m_length does not change until ReleaseBuffer.
    for (int i = m_length; i <= length; ++i) m_data[i] = 0;
    return m_data;
}

void CString::ReleaseBuffer(int newLength)
{
    if (!m_data) return;
    // A length that leaves no room for the terminator in the block is treated like -1: the text is
    // measured instead.
    if (newLength < 0 || newLength >= m_capacity) newLength = WideLength(m_data);
    m_length = newLength;
    m_data[m_length] = 0;
}

int CString::Find(WCHAR ch, int start) const
{
    for (int i = start < 0 ? 0 : start; i < m_length; ++i)
        if (m_data[i] == ch) return i;
    return -1;
}

// An empty sub matches at start itself, as long as start is not past the end. In "abcabc", "bc"
// from 2 is tried up to index 6 - 2 = 4 and found there.
int CString::Find(LPCWSTR sub, int start) const
{
    const int subLength = WideLength(sub);
    if (start < 0) start = 0;
    // Written so that nothing overflows, whatever the start.
    for (int i = start; i <= m_length - subLength; ++i)
        if (std::memcmp(GetString() + i, sub, sizeof(WCHAR) * static_cast<size_t>(subLength)) == 0)
            return i;
    return -1;
}

int CString::ReverseFind(WCHAR ch) const
{
    for (int i = m_length - 1; i >= 0; --i)
        if (m_data[i] == ch) return i;
    return -1;
}

CString CString::Left(int count) const
{
    if (count <= 0) return CString();
    return CString(GetString(), count < m_length ? count : m_length);
}

CString CString::Mid(int first) const { return Mid(first, m_length); }

CString CString::Mid(int first, int count) const
{
    if (first < 0) first = 0;
    if (first >= m_length || count <= 0) return CString();
    // Compares against what is left, as first + count could overflow: Mid(2, 0x7FFFFFFF) of five
    // characters gives the last three.
    if (count > m_length - first) count = m_length - first;
    return CString(m_data + first, count);
}

// Orders by UTF-16 code unit, without locale or case rules, so "B" comes before "a". Null compares
// as an empty text.
int CString::Compare(LPCWSTR text) const
{
    LPCWSTR mine = GetString();
    if (!text) text = kEmpty;
    for (;; ++mine, ++text) {
        // A text that is the start of the other meets its terminator here and sorts first, as 0 is
        // the smallest unit.
        if (*mine != *text) return *mine < *text ? -1 : 1;
        if (!*mine) return 0;
    }
}

namespace {

// The formatter's output as it grows: on the stack for any line of ordinary length, so that a
// format costs one allocation, that of its result. Growth that fails leaves it failed.
class FormatBuffer {
public:
    FormatBuffer() = default;
    ~FormatBuffer()
    {
        // The first room is part of the object and must not be passed to free.
        if (m_data != m_room) std::free(m_data);
    }
    // A copied m_data would still point into the other object's room.
    FormatBuffer(const FormatBuffer&) = delete;
    FormatBuffer& operator=(const FormatBuffer&) = delete;

    void Put(LPCWSTR text, int length)
    {
        if (length <= 0 || !MakeRoom(length)) return;
        std::memcpy(m_data + m_length, text, sizeof(WCHAR) * static_cast<size_t>(length));
        m_length += length;
    }
    void Repeat(WCHAR ch, int count)
    {
        if (count <= 0 || !MakeRoom(count)) return;
        for (int i = 0; i < count; ++i) m_data[m_length++] = ch;
    }

    bool Failed() const { return m_failed; }
    LPCWSTR Data() const { return m_data; }
    int Length() const { return m_length; }

private:
    // Doubles until the new text fits: with 250 characters held and 300 more, 512 is too small and
    // 1024 is taken.
    bool MakeRoom(int more)
    {
        // Once growth has failed, later pieces are refused too, so no text with a gap in it is
        // built up.
        if (m_failed) return false;
        if (m_length + more <= m_capacity) return true;
        int capacity = m_capacity * 2;
        while (capacity < m_length + more) capacity *= 2;
        const size_t bytes = sizeof(WCHAR) * static_cast<size_t>(capacity);
        // Uses malloc and a copy rather than realloc, because the present data may be the room
        // inside the object.
        WCHAR* grown = static_cast<WCHAR*>(std::malloc(bytes));
        if (!grown) {
            m_failed = true;
            return false;
        }
        std::memcpy(grown, m_data, sizeof(WCHAR) * static_cast<size_t>(m_length));
        if (m_data != m_room) std::free(m_data);
        m_data = grown;
        m_capacity = capacity;
        return true;
    }

    WCHAR m_room[256];
    WCHAR* m_data = m_room;
    int m_length = 0;
    int m_capacity = sizeof m_room / sizeof *m_room;
    bool m_failed = false;
};

// One conversion of the formatter: flags, width, precision and the converted digits or text.
struct Conversion {
    bool leftAlign = false;
    bool zeroPad = false;
    int width = 0;
    // -1 means that none was given, which differs from 0: "%.0d" prints nothing for zero, "%d"
    // prints 0.
    int precision = -1;
};

// Writes padding, sign, leading zeros and body in the order the flags ask for. For -5, "%6.3d" has
// a total of 1 + 2 + 1 = 4 and gives two spaces and -005, while "%06d" gives -00005.
void AppendPadded(FormatBuffer& out, const Conversion& field, LPCWSTR sign, LPCWSTR body,
                  int bodyLength, int minDigits)
{
    const int signLength = WideLength(sign);
    const int zeros = minDigits > bodyLength ? minDigits - bodyLength : 0;
    const int total = signLength + zeros + bodyLength;
    const int padding = field.width > total ? field.width - total : 0;
    // Left alignment or a precision switches the '0' flag off, and the padding becomes spaces.
    const bool padWithZeros = field.zeroPad && !field.leftAlign && field.precision < 0;
    if (!field.leftAlign && !padWithZeros) out.Repeat(' ', padding);
    out.Put(sign, signLength);
    // Zero padding follows the sign; before it, the result would read 000-5.
    if (padWithZeros) out.Repeat('0', padding);
    out.Repeat('0', zeros);
    out.Put(body, bodyLength);
    if (field.leftAlign) out.Repeat(' ', padding);
}

// Takes the digits from the lowest up and fills the array from its end, so they read in order: 255
// in base 16 gives f, then f before it. The 24 places hold any 64-bit value in base 10 or 16.
void AppendNumber(FormatBuffer& out, const Conversion& field, unsigned long long magnitude,
                  bool negative, unsigned base, bool upper)
{
    WCHAR digits[24];
    int count = 0;
    const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Runs at least once, so zero gives one digit.
    do {
        digits[sizeof digits / sizeof *digits - 1 - count++] = WCHAR(symbols[magnitude % base]);
        magnitude /= base;
    } while (magnitude);
    // "%.0d" of zero prints no digits, as printf does.
    if (field.precision == 0 && count == 1 && digits[sizeof digits / sizeof *digits - 1] == '0')
        count = 0;
    static const WCHAR kMinus[] = {'-', 0};
    AppendPadded(out, field, negative ? kMinus : kEmpty,
                 digits + sizeof digits / sizeof *digits - count, count, field.precision);
}

}  // namespace

void CString::Format(LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

// Goes through the format once, copying plain runs and turning each conversion into padded text.
// The argument types must match the letters, as nothing here can check them.
void CString::FormatV(LPCWSTR format, va_list args)
{
    FormatBuffer out;
    for (LPCWSTR p = format ? format : kEmpty; *p; ++p) {
        if (*p != '%') {
            LPCWSTR literal = p;
            while (p[1] && p[1] != '%') ++p;
            // Puts a whole run at once; p stays on its last character, so the loop's step reaches
            // the '%' or the end.
            out.Put(literal, static_cast<int>(p - literal) + 1);
            continue;
        }
        Conversion field;
        // Flags may come in any order or be repeated; the first digit from 1 to 9 starts the
        // width.
        for (++p; *p == '-' || *p == '0'; ++p) (*p == '-' ? field.leftAlign : field.zeroPad) = true;
        for (; *p >= '0' && *p <= '9'; ++p) field.width = field.width * 10 + (*p - '0');
        // A point without digits means a precision of 0.
        if (*p == '.')
            for (field.precision = 0, ++p; *p >= '0' && *p <= '9'; ++p)
                field.precision = field.precision * 10 + (*p - '0');
        switch (*p) {
        case 'd':
        case 'i': {
            // Widened before it is negated, as -2147483648 has no positive counterpart in an int.
            const long long value = va_arg(args, int);
            AppendNumber(out, field, static_cast<unsigned long long>(value < 0 ? -value : value),
                         value < 0, 10, false);
            break;
        }
        case 'u': AppendNumber(out, field, va_arg(args, unsigned), false, 10, false); break;
        case 'x': AppendNumber(out, field, va_arg(args, unsigned), false, 16, false); break;
        case 'X': AppendNumber(out, field, va_arg(args, unsigned), false, 16, true); break;
        case 'c': {
            // A character arrives as an int, the type it is promoted to in a variable argument
            // list.
            const WCHAR ch = static_cast<WCHAR>(va_arg(args, int));
            AppendPadded(out, field, kEmpty, &ch, 1, 0);
            break;
        }
        case 's': {
            LPCWSTR text = va_arg(args, LPCWSTR);
            int length = WideLength(text);
            // Precision caps the text: "%.3s" of "abcdef" gives abc. The text must still be
            // terminated, since it is measured first.
            if (field.precision >= 0 && field.precision < length) length = field.precision;
            AppendPadded(out, field, kEmpty, text ? text : kEmpty, length, 0);
            break;
        }
        case '%': out.Put(p, 1); break;
        // Steps back so that the loop's ++p lands on the terminator again and not beyond it.
        case 0: --p; break;  // a lone '%' at the end
        // An unknown letter is written as it stands and takes no argument; its flags and width are
        // dropped.
        default: out.Put(p, 1); break;
        }
    }
    // The arguments may point into this string: only now is it overwritten.
    if (out.Failed())
        Empty();
    else
        Assign(out.Data(), out.Length());
}

BOOL CString::LoadString(UINT id)
{
    // Emptied first, so a failed lookup does not leave the old text behind.
    Empty();
    // Strings live in blocks of sixteen; the block's resource id is id / 16 + 1.
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(id / 16 + 1), RT_STRING);
    // Holds 255 characters and the terminator; LoadStringW cuts a longer text to that.
    WCHAR buffer[256];
    const int length = ::LoadStringW(module, id, buffer, sizeof buffer / sizeof *buffer);
    if (length <= 0) return FALSE;
    Assign(buffer, length);
    return TRUE;
}

// Each form copies its left operand and appends to the copy, so neither operand changes.
CString operator+(const CString& a, const CString& b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, LPCWSTR b) { CString r(a); r += b; return r; }
CString operator+(LPCWSTR a, const CString& b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, WCHAR b) { CString r(a); r += b; return r; }
CString operator+(WCHAR a, const CString& b) { CString r(a); r += b; return r; }
