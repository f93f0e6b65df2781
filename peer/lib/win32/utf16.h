#ifndef NORBE_UTF16_H
#define NORBE_UTF16_H

#include <wchar.h>

/* text (UTF-8) as a UTF-16 string of malloc's, for free(); NULL with the last error set
 * (ERROR_INVALID_PARAMETER for NULL, ERROR_NO_UNICODE_TRANSLATION, ERROR_NOT_ENOUGH_MEMORY). */
wchar_t *norbe_internal_utf16_of(const char *text);

#endif
