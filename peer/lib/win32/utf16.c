/*
 * Converts UTF-8 paths for the wide calls, keeping the last error intact for the caller.
 */
#include "utf16.h"

#include <stdlib.h>
#include <windows.h>

#include "last_error.h"

wchar_t *norbe_internal_utf16_of(const char *text)
{
    if (!text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    /* With -1 the count includes the terminator: an empty text gives 1 and still converts, while 0
       means failure, such as malformed UTF-8. */
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, NULL, 0);
    if (length <= 0) return NULL;
    wchar_t *wide = malloc((size_t)length * sizeof *wide);
    if (!wide) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide, length);
    return wide;
}

int norbe_internal_call_with_utf16(const char *path, int (*call)(const wchar_t *))
{
    wchar_t *wide = norbe_internal_utf16_of(path);
    if (!wide) return norbe_internal_outcome(0, (long)GetLastError());
    const int result = call(wide);
    /* Saved first, since free may change the last error that call left. */
    const DWORD error = GetLastError();
    free(wide);
    SetLastError(error);
    return result;
}
