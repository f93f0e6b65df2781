// mutex: named mutexes.
//
// CreateMutexW, WaitForSingleObject and ReleaseMutex on a named mutex, by the fixed protocol that
// a Linux main program speaks too (docs/named-mutex.md): a file per name in a private runtime
// directory (RuntimeDir.h), open-file-description locks on three bytes, ownership per thread, with
// Windows' rules: a mutex is owned by one thread, which may acquire it again and gives back one
// acquisition per release; a thread that ends while it owns one abandons it, and the next wait
// for it returns WAIT_ABANDONED. Relies on: F_OFD_SETLK(W) and F_OFD_GETLK (Linux 3.15),
// XDG_RUNTIME_DIR or /tmp.
#pragma once

#include "platform/linux/core/CoreApi.h"

// A handle to the mutex of that name (a leading "Local\" names the same one), with the last error
// 183 when it existed already, in this process or another; then, as on Windows, initialOwner
// does not make the caller its owner. Without a name, a mutex of this process alone. A name that
// would not stay one file name fails: another backslash (161 at the start, else 3), a slash or an
// unpaired surrogate (123), too long (206); a runtime directory that is not the user's own, or
// cannot be used, is 10, never a code that a caller would take for an existing mutex (5, 183).
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
// Gives back one acquisition; 288 for a thread that does not own the mutex.
BOOL ReleaseMutex(HANDLE mutex);
