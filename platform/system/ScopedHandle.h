// One owner per system handle: closed by the kind's own call when the owner goes.
#pragma once

#include "platform/system/SystemApi.h"

template <class Traits>
class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) : m_handle(handle) {}
    ~ScopedHandle() { Reset(); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    bool IsValid() const { return Traits::IsValid(m_handle); }
    HANDLE Get() const { return m_handle; }
    operator HANDLE() const { return m_handle; }  // NOLINT: passed straight to system calls

    void Reset(HANDLE handle = Traits::Invalid())
    {
        if (Traits::IsValid(m_handle)) Traits::Close(m_handle);
        m_handle = handle;
    }

private:
    HANDLE m_handle = Traits::Invalid();
};

// A directory search: invalid as INVALID_HANDLE_VALUE, ended with FindClose.
struct FindHandleTraits {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    static void Close(HANDLE h) { FindClose(h); }
};
typedef ScopedHandle<FindHandleTraits> CFindHandle;

// A kernel object (mutex, process, thread): invalid as null, closed with CloseHandle.
struct KernelHandleTraits {
    static HANDLE Invalid() { return nullptr; }
    static bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { CloseHandle(h); }
};
typedef ScopedHandle<KernelHandleTraits> CKernelHandle;

// An open file: invalid as INVALID_HANDLE_VALUE, closed with CloseHandle.
struct FileHandleTraits {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    static void Close(HANDLE h) { CloseHandle(h); }
};
typedef ScopedHandle<FileHandleTraits> CFileHandle;
