// What a HANDLE points at on Linux: one object per open file, search, mutex or process.
// CloseHandle destroys it; WaitForSingleObject asks it to wait.
#pragma once

#include "SystemApi.h"

struct KernelObject {
    virtual ~KernelObject() = default;
    // WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED (with the last error set), as Windows would.
    virtual DWORD Wait(DWORD milliseconds);
};

// The object behind a handle, or null (last error 6) for a null or pseudo handle.
KernelObject* KernelObjectOf(HANDLE handle);

template <class Kind>
Kind* KernelObjectAs(HANDLE handle)
{
    return dynamic_cast<Kind*>(KernelObjectOf(handle));
}

inline HANDLE HandleOf(KernelObject* object) { return static_cast<HANDLE>(object); }
