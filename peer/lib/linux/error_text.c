#include "error_text.h"

#include <errno.h>
#include <string.h>

#include "norbe/handover.h"

size_t norbe_error_text(long code, char *buffer, size_t size)
{
    const int saved = errno;
    char text[256];
    /* The GNU form: the text may be a static one instead of the buffer. */
    const char *description =
        code >= 0 && code <= 0x7fffffff ? strerror_r((int)code, text, sizeof text) : NULL;
    /* glibc names an unknown code "Unknown error N". */
    const size_t length = description && strncmp(description, "Unknown error", 13) != 0
                              ? norbe_internal_put_text(description, buffer, size)
                              : norbe_internal_put_code(code, buffer, size);
    errno = saved;
    return length;
}
