#include "log/LogFile.h"

#include <cstdlib>

namespace {

// No ANSI code page needs more than three bytes for a UTF-16 unit (UTF-8 for a character of the
// basic plane; a pair of units takes four), so a buffer this size takes any text in one pass.
constexpr int kMostBytesPerUnit = 3;

// A line of the update log fits this many bytes (a file name has fewer than MAX_PATH units), so
// it is converted on the stack; a longer message goes through the heap.
constexpr int kLineOnStack = 1024;

// The positions a LONG holds; past them the next line asks the system again (and fails there).
constexpr LONG kLargestLogSize = 0x7FFFFFFF;

// Converts length units of message into bytes (room for kMostBytesPerUnit a unit and 2) and
// adds CR LF, which are themselves in every ANSI code page: the count of the line's bytes, or 0.
int ConvertInto(LPCWSTR message, int length, char* bytes, int size)
{
    const int count =
        WideCharToMultiByte(CP_ACP, 0, message, length, bytes, size - 2, nullptr, nullptr);
    if (count <= 0) return 0;
    bytes[count] = '\r';
    bytes[count + 1] = '\n';
    return count + 2;
}

}  // namespace

CAnsiText::~CAnsiText() { std::free(m_bytes); }

CAnsiText::CAnsiText(CAnsiText&& other) noexcept : m_bytes(other.m_bytes), m_count(other.m_count)
{
    other.m_bytes = nullptr;
    other.m_count = 0;
}

// The message and CR LF after it: exactly the bytes of the line, with no terminating zero.
CAnsiText ConvertLineToAnsi(const CString& message)
{
    const int length = message.GetLength();
    if (length == 0) return CAnsiText();
    const int size = kMostBytesPerUnit * length + 2;
    char* bytes = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    if (!bytes) return CAnsiText();
    const int count = ConvertInto(message, length, bytes, size);
    if (count == 0) {
        std::free(bytes);
        return CAnsiText();
    }
    return CAnsiText(bytes, count);
}

BOOL CLogFile::Open(LPCWSTR path, UINT flags, CFileException* error)
{
    m_lineStart = -1;
    return CFile::Open(path, flags, error);
}

LONG CLogFile::Seek(LONG offset, UINT from)
{
    m_lineStart = CFile::Seek(offset, from);
    return m_lineStart;
}

BOOL CLogFile::WriteLine(const CString& message)
{
    return WriteLine(message.GetString(), message.GetLength());
}

BOOL CLogFile::WriteLine(LPCWSTR message, int length)
{
    if (length <= 0) return FALSE;
    if (length > (kLineOnStack - 2) / kMostBytesPerUnit) {
        const CAnsiText line = ConvertLineToAnsi(CString(message, length));
        return WriteBytes(line.Bytes(), line.Count());
    }
    char line[kLineOnStack];
    return WriteBytes(line, ConvertInto(message, length, line, sizeof line));
}

// The line goes out in one write. A write that fails part-way (a full disk takes what fits) is
// cut back off, so the log never holds half a line for the next one to run on from.
BOOL CLogFile::WriteBytes(const char* line, int count)
{
    if (count <= 0) return FALSE;
    if (m_lineStart < 0) m_lineStart = CFile::Seek(0, CFile::current);
    if (Write(line, static_cast<UINT>(count))) {
        const bool fits = m_lineStart >= 0 && m_lineStart <= kLargestLogSize - count;
        m_lineStart = fits ? m_lineStart + count : -1;
        return TRUE;
    }
    if (m_lineStart >= 0) SetLength(m_lineStart);
    return FALSE;
}
