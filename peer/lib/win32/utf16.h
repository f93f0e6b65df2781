#ifndef NORBE_UTF16_H
#define NORBE_UTF16_H

#include <wchar.h>

/* text (UTF-8) as a UTF-16 string of malloc's, for free(); NULL with the last error set
 * (ERROR_INVALID_PARAMETER for NULL, ERROR_NO_UNICODE_TRANSLATION, ERROR_NOT_ENOUGH_MEMORY). */
wchar_t *norbe_internal_utf16_of(const char *text);

/* The UTF-8 form of a call that takes a UTF-16 path: call's result with its last error, or a
 * failed outcome when path does not convert. */
int norbe_internal_call_with_utf16(const char *path, int (*call)(const wchar_t *));

#endif
