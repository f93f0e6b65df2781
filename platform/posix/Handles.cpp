/*
 * Handle calls cast the handle back to its KernelObject, whose virtual destructor and Wait do the
 * work; the rest map directly to POSIX.
 */
#include <ctime>
#include <unistd.h>

#include "Errors.h"
#include "KernelObject.h"

DWORD KernelObject::Wait(DWORD)
{
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

KernelObject* KernelObjectOf(HANDLE handle)
{
    if (!handle || handle == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return static_cast<KernelObject*>(handle);
}

BOOL CloseHandle(HANDLE handle)
{
    KernelObject* object = KernelObjectOf(handle);
    if (!object) return FALSE;
    delete object;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    KernelObject* object = KernelObjectOf(handle);
    return object ? object->Wait(milliseconds) : WAIT_FAILED;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

void Sleep(DWORD milliseconds)
{
    // tv_nsec must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    timespec delay = {static_cast<time_t>(milliseconds / 1000),
                      static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal ends the sleep early and leaves the unslept time in delay, so the next pass sleeps
    // only the remainder.
    while (nanosleep(&delay, &delay) != 0) {
    }
}

DWORD GetTickCount()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Wraps to 0 after 2^32 ms, about 49.7 days.
    return static_cast<DWORD>(now.tv_sec * 1000u + now.tv_nsec / 1000000);
}
