// What a HANDLE points at on Linux: one object per open file, search, mutex or process.
// CloseHandle destroys it; WaitForSingleObject asks it to wait.
//
// Every object is listed while it lives, and a handle is honoured only when it names a listed
// one: a stale, foreign or made-up handle fails with 6 (ERROR_INVALID_HANDLE), as on Windows,
// instead of being followed.
#pragma once

#include "SystemApi.h"

struct KernelObject {
    KernelObject();
    virtual ~KernelObject();
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    // WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED (with the last error set), as Windows would.
    virtual DWORD Wait(DWORD milliseconds);
    // False for a handle that only its own call closes (a search ends with FindClose).
    virtual bool ClosesWithCloseHandle() const { return true; }

private:
    friend KernelObject* KernelObjectOf(HANDLE handle);
    KernelObject* m_previous = nullptr;
    KernelObject* m_next = nullptr;
};

// The live object behind a handle, or null (last error 6) for a null, pseudo, stale or foreign
// handle.
KernelObject* KernelObjectOf(HANDLE handle);

template <class Kind>
Kind* KernelObjectAs(HANDLE handle)
{
    KernelObject* object = KernelObjectOf(handle);
    Kind* kind = dynamic_cast<Kind*>(object);
    if (object && !kind) SetLastError(ERROR_INVALID_HANDLE);
    return kind;
}

inline HANDLE HandleOf(KernelObject* object) { return static_cast<HANDLE>(object); }
