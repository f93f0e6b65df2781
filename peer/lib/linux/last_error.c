#include "last_error.h"

#include "norbe/handover.h"

/* One slot per thread: a call in one thread never hides or fakes the outcome of another's. */
static _Thread_local long g_last_error;

int norbe_internal_outcome(int result, long code)
{
    g_last_error = code;
    return result;
}

long norbe_last_error(void) { return g_last_error; }
