#include "last_error.h"

#include <windows.h>

#include "norbe/handover.h"

/* One slot per thread, of the system's thread-local storage: the compiler's own would tie every
 * program of the posix-thread compilers to libwinpthread-1.dll. The slot is taken on first use
 * and kept for the process. Should the system have none left, one value serves all threads. */
static volatile LONG g_slot = (LONG)TLS_OUT_OF_INDEXES;
static long g_fallback;

static DWORD slot(void)
{
    const LONG taken = g_slot;
    if (taken != (LONG)TLS_OUT_OF_INDEXES) return (DWORD)taken;
    const DWORD fresh = TlsAlloc();
    if (fresh == TLS_OUT_OF_INDEXES) return fresh;
    /* Two threads may both get here: the first to store its slot wins, the other's goes back. */
    const LONG before = InterlockedCompareExchange(&g_slot, (LONG)fresh, (LONG)TLS_OUT_OF_INDEXES);
    if (before == (LONG)TLS_OUT_OF_INDEXES) return fresh;
    TlsFree(fresh);
    return (DWORD)before;
}

int norbe_internal_outcome(int result, long code)
{
    const DWORD error = GetLastError();
    const DWORD index = slot();
    if (index == TLS_OUT_OF_INDEXES)
        g_fallback = code;
    else
        TlsSetValue(index, (LPVOID)(INT_PTR)code);
    SetLastError(error);
    return result;
}

long norbe_last_error(void)
{
    const DWORD error = GetLastError();
    const DWORD index = slot();
    /* TlsGetValue clears the system's last error. */
    const long code = index == TLS_OUT_OF_INDEXES ? g_fallback : (long)(INT_PTR)TlsGetValue(index);
    SetLastError(error);
    return code;
}
