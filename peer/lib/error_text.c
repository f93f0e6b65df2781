/*
 * Formats code text locally, then sends it through the bounded copy that system descriptions also
 * use.
 */
#include "error_text.h"

#include <stdio.h>
#include <string.h>

size_t norbe_internal_put_text(const char *text, char *buffer, size_t size)
{
    const size_t length = strlen(text);
    if (size > 0) {
        /* With size 4, "error 5" keeps "err" and the zero byte; 7 is returned. */
        const size_t kept = length < size ? length : size - 1;
        memcpy(buffer, text, kept);
        buffer[kept] = '\0';
    }
    return length;
}

size_t norbe_internal_put_code(long code, char *buffer, size_t size)
{
    char text[32];
    snprintf(text, sizeof text, "error %ld", code);
    return norbe_internal_put_text(text, buffer, size);
}
