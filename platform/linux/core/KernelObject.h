// What a HANDLE points at on Linux: one object per open file, search, mutex or process.
// CloseHandle destroys it; WaitForSingleObject asks it to wait.
//
// Every object is listed while it lives, and a handle is honoured only when it names a listed
// one: a stale, foreign or made-up handle fails with 6 (ERROR_INVALID_HANDLE), as on Windows,
// instead of being followed. Each object carries its kind, so that a call meant for one kind
// refuses a handle of another with 6 too, without asking the C++ run time for the type.
#pragma once

#include "platform/linux/core/CoreApi.h"

enum class KernelObjectKind { File, Search, Mutex, Program };

struct KernelObject {
    explicit KernelObject(KernelObjectKind kind);
    virtual ~KernelObject();
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    KernelObjectKind Kind() const { return m_kind; }
    // WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED (with the last error set), as Windows would.
    virtual DWORD Wait(DWORD milliseconds);
    // False for a handle that only its own call closes (a search ends with FindClose).
    virtual bool ClosesWithCloseHandle() const { return true; }

private:
    friend KernelObject* KernelObjectOf(HANDLE handle);
    const KernelObjectKind m_kind;
    KernelObject* m_previous = nullptr;
    KernelObject* m_next = nullptr;
};

// The base of each kind's objects: Kind::kKind names the kind that KernelObjectAs<Kind> accepts.
template <KernelObjectKind kind>
struct KernelObjectOfKind : KernelObject {
    static constexpr KernelObjectKind kKind = kind;
    KernelObjectOfKind() : KernelObject(kind) {}
};

// The live object behind a handle, or null (last error 6) for a null, pseudo, stale or foreign
// handle.
KernelObject* KernelObjectOf(HANDLE handle);

// The same, of the kind asked for; null (last error 6) for a live object of another kind too.
template <class Kind>
Kind* KernelObjectAs(HANDLE handle)
{
    KernelObject* object = KernelObjectOf(handle);
    if (!object) return nullptr;
    if (object->Kind() != Kind::kKind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return static_cast<Kind*>(object);
}

inline HANDLE HandleOf(KernelObject* object) { return static_cast<HANDLE>(object); }
