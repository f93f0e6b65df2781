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

// The text alone is converted, without its terminator: the count is exactly the bytes of the
// text, and no zero byte follows them.
CAnsiText ConvertToAnsi(LPCWSTR text)
{
    const int length = WideLength(text);
    if (length == 0) return CAnsiText();
    const int size = kMostBytesPerUnit * length;
    char* bytes = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    if (!bytes) return CAnsiText();
    const int count = WideCharToMultiByte(CP_ACP, 0, text, length, bytes, size, nullptr, nullptr);
    if (count <= 0) {
        std::free(bytes);
        return CAnsiText();
    }
    return CAnsiText(bytes, count);
}

// The message and its CR LF go out in one write. A write that fails part-way (a full disk takes
// what fits) is cut back off, so the log never holds half a line for the next one to run on from.
BOOL CLogFile::WriteLine(const CString& message)
{
    if (message.IsEmpty()) return FALSE;
    const CAnsiText line = ConvertToAnsi(message + TEXT("\r\n"));
    if (line.Count() <= 0) return FALSE;
    const LONG lineStart = Seek(0, CFile::current);
    if (Write(line.Bytes(), static_cast<UINT>(line.Count()))) return TRUE;
    if (lineStart >= 0) SetLength(lineStart);
    return FALSE;
}
