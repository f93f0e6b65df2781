#include "log/LogFile.h"

#include <cstdlib>

namespace {

// No ANSI code page needs more than three bytes for a UTF-16 unit (UTF-8 for a character of the
// basic plane; a pair of units takes four), so a buffer this size takes any text in one pass.
constexpr int kMostBytesPerUnit = 3;

}  // namespace

CAnsiText::~CAnsiText() { std::free(m_bytes); }

CAnsiText::CAnsiText(CAnsiText&& other) noexcept : m_bytes(other.m_bytes), m_count(other.m_count)
{
    other.m_bytes = nullptr;
    other.m_count = 0;
}

// The message and CR LF after it, which are themselves in every ANSI code page: exactly the
// bytes of the line, with no terminating zero.
CAnsiText ConvertLineToAnsi(const CString& message)
{
    const int length = message.GetLength();
    if (length == 0) return CAnsiText();
    const int size = kMostBytesPerUnit * length + 2;
    char* bytes = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    if (!bytes) return CAnsiText();
    const int count =
        WideCharToMultiByte(CP_ACP, 0, message, length, bytes, size - 2, nullptr, nullptr);
    if (count <= 0) {
        std::free(bytes);
        return CAnsiText();
    }
    bytes[count] = '\r';
    bytes[count + 1] = '\n';
    return CAnsiText(bytes, count + 2);
}

// The line goes out in one write. A write that fails part-way (a full disk takes what fits) is
// cut back off, so the log never holds half a line for the next one to run on from.
BOOL CLogFile::WriteLine(const CString& message)
{
    if (message.IsEmpty()) return FALSE;
    const CAnsiText line = ConvertLineToAnsi(message);
    if (line.Count() <= 0) return FALSE;
    const LONG lineStart = Seek(0, CFile::current);
    if (Write(line.Bytes(), static_cast<UINT>(line.Count()))) return TRUE;
    if (lineStart >= 0) SetLength(lineStart);
    return FALSE;
}
