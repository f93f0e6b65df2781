/* The pieces of norbe_error_text() that both systems share. */
#ifndef NORBE_ERROR_TEXT_H
#define NORBE_ERROR_TEXT_H

#include <stddef.h>

/* Copies text into buffer as far as size allows, always ended by a zero byte when size is not
 * 0; returns the length of the whole text. */
size_t norbe_internal_put_text(const char *text, char *buffer, size_t size);

/* The text of a code the system has no description for: "error <code>". */
size_t norbe_internal_put_code(long code, char *buffer, size_t size);

#endif
