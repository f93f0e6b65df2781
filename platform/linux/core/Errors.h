// Windows error codes for Linux failures: errno is mapped once, here, by one table. A call on a
// path says what the path is to it, since a missing entry (ENOENT) is 2 or 3 on Windows by what
// was missing.
#pragma once

#include "platform/linux/core/CoreApi.h"
#include "platform/linux/core/Text.h"

// What a path is to the call that failed on it.
enum class PathRole {
    Entry,     // names an entry that should exist: missing is 2, or 3 when its directory is too
    NewEntry,  // names an entry to be made: only its directory can be missing, so 3
    Directory  // names a directory to open: missing, or no directory, is 3
};

// The Windows code for an errno value of a call on a descriptor.
DWORD Win32ErrorOf(int errnoValue);
// The Windows code for an errno value of a call on linuxPath.
DWORD Win32ErrorOf(int errnoValue, const Text8& linuxPath, PathRole role);

// Sets the last error from errno and returns FALSE, for the common failure tail of a call.
BOOL FailWithErrno();
// The same for a call on linuxPath.
BOOL FailWithPathErrno(const Text8& linuxPath, PathRole role = PathRole::Entry);
// Sets the last error to code and returns FALSE.
BOOL FailWith(DWORD code);
