/*
 * Turns a Windows error code into UTF-8 text, falling back to norbe_internal_put_code when the
 * system has no message or it does not convert.
 */
#include "error_text.h"

#include <wchar.h>
#include <windows.h>

#include "norbe/handover.h"

/* The system's message without the line end and blanks it closes with. */
static DWORD system_message(DWORD code, wchar_t *text, DWORD size)
{
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                                  code, 0, text, size, NULL);
    while (length > 0 && wcschr(L"\r\n ", text[length - 1]))
        text[--length] = L'\0';
    return length;
}

size_t norbe_error_text(long code, char *buffer, size_t size)
{
    const DWORD saved = GetLastError();
    wchar_t text[512];
    /* A UTF-16 unit needs at most three UTF-8 bytes (a surrogate pair takes four for its two), so
       512 units fit in 1536 bytes. */
    char utf8[3 * 512];
    size_t length;
    if (system_message((DWORD)code, text, 512) > 0 &&
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, (int)sizeof utf8, NULL, NULL) > 0)
        length = norbe_internal_put_text(utf8, buffer, size);
    else
        length = norbe_internal_put_code(code, buffer, size);
    SetLastError(saved);
    return length;
}
