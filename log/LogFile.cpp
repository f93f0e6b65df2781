#include "log/LogFile.h"

#include <cstdlib>

CAnsiText::~CAnsiText() { std::free(m_bytes); }

CAnsiText::CAnsiText(CAnsiText&& other) noexcept : m_bytes(other.m_bytes), m_count(other.m_count)
{
    other.m_bytes = nullptr;
    other.m_count = 0;
}

CAnsiText ConvertToAnsi(LPCWSTR text)
{
    if (!text || !*text) return CAnsiText();
    // With the terminator included in the source, the size includes one zero byte.
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return CAnsiText();
    char* bytes = static_cast<char*>(std::calloc(static_cast<size_t>(size), 1));
    if (!bytes) return CAnsiText();
    const int converted = WideCharToMultiByte(CP_ACP, 0, text, -1, bytes, size, nullptr, nullptr);
    if (converted <= 1) {
        std::free(bytes);
        return CAnsiText();
    }
    return CAnsiText(bytes, converted - 1);
}

BOOL CLogFile::WriteLine(const CString& message)
{
    if (message.IsEmpty()) return FALSE;
    const CString line = message + TEXT("\r\n");
    const CAnsiText ansi = ConvertToAnsi(line);
    if (ansi.Count() <= 0) return FALSE;
    Write(ansi.Bytes(), static_cast<UINT>(ansi.Count()));
    return TRUE;
}
