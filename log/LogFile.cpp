#include "log/LogFile.h"

#include <cstdlib>

namespace {

// No ANSI code page needs more than three bytes for a UTF-16 unit (UTF-8 for a character of the
// basic plane; a pair of units takes four), so a buffer this size takes any text in one pass.
constexpr int kMostBytesPerUnit = 3;

// The text of length units in the ANSI code page, converted once into a buffer with room for
// extra bytes after it.
CAnsiText ConvertWithRoom(LPCWSTR text, int length, int extra)
{
    if (!text || length <= 0) return CAnsiText();
    const int size = kMostBytesPerUnit * length + extra;
    char* bytes = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    if (!bytes) return CAnsiText();
    const int converted =
        WideCharToMultiByte(CP_ACP, 0, text, length, bytes, size - extra, nullptr, nullptr);
    if (converted <= 0) {
        std::free(bytes);
        return CAnsiText();
    }
    return CAnsiText(bytes, converted);
}

}  // namespace

CAnsiText::~CAnsiText() { std::free(m_bytes); }

CAnsiText::CAnsiText(CAnsiText&& other) noexcept : m_bytes(other.m_bytes), m_count(other.m_count)
{
    other.m_bytes = nullptr;
    other.m_count = 0;
}

void CAnsiText::AppendLineEnd()
{
    m_bytes[m_count++] = '\r';
    m_bytes[m_count++] = '\n';
}

CAnsiText ConvertToAnsi(LPCWSTR text) { return ConvertWithRoom(text, WideLength(text), 0); }

// CR and LF are the same two bytes in every ANSI code page, so they are put after the converted
// message rather than converted with it.
BOOL CLogFile::WriteLine(const CString& message)
{
    if (message.IsEmpty()) return FALSE;
    CAnsiText line = ConvertWithRoom(message, message.GetLength(), 2);
    if (line.Count() <= 0) return FALSE;
    line.AppendLineEnd();
    Write(line.Bytes(), static_cast<UINT>(line.Count()));
    return TRUE;
}
