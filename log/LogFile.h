// The update log: ANSI text lines with CR LF, each written in one call at the end of the file.
#pragma once

#include "platform/classlib/AfxFile.h"
#include "platform/classlib/AfxString.h"

class CLogFile : public CFile {
public:
    BOOL Open(LPCWSTR path, UINT flags, CFileException* error = nullptr) override;
    LONG Seek(LONG offset, UINT from) override;

    // Writes the message and CR LF in the ANSI code page, whole or not at all; FALSE when
    // nothing was written (an empty message, a text that does not convert, a failed write).
    BOOL WriteLine(const CString& message);
    // The same for the length units of message.
    BOOL WriteLine(LPCWSTR message, int length);

private:
    BOOL WriteBytes(const char* line, int count);

    // Where the next line starts, kept as the lines go out, so that writing a line needs no
    // question to the system: this run alone writes the log (it shares only reading), and
    // writes it in order. -1 until a seek, or the first line, has told it.
    LONG m_lineStart = -1;
};

// A text in the ANSI code page: exactly the converted bytes, without a terminating zero.
class CAnsiText {
public:
    CAnsiText() = default;
    CAnsiText(char* bytes, int count) : m_bytes(bytes), m_count(count) {}
    ~CAnsiText();
    CAnsiText(CAnsiText&& other) noexcept;
    CAnsiText(const CAnsiText&) = delete;
    CAnsiText& operator=(const CAnsiText&) = delete;

    const char* Bytes() const { return m_bytes; }
    int Count() const { return m_count; }

private:
    char* m_bytes = nullptr;
    int m_count = 0;
};

// Converts a log line's message to the ANSI code page in one pass, CR LF added. The buffer has
// room for the most bytes any ANSI code page needs for the text, so one that takes several for a
// character (UTF-8) loses nothing.
CAnsiText ConvertLineToAnsi(const CString& message);
