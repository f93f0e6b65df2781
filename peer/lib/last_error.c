#include "last_error.h"

#include "norbe/handover.h"

/* One slot for the process: the library's calls belong to the main thread. */
static long g_last_error;

int norbe_internal_outcome(int result, long code)
{
    g_last_error = code;
    return result;
}

long norbe_last_error(void) { return g_last_error; }
