// Windows codes for failed calls on a path, where errno alone does not tell them apart.
#pragma once

#include "Text.h"

#include "SystemApi.h"

// The code for errnoValue left by a call on linuxPath: a missing entry (ENOENT) is 2 when its
// directory exists and 3 when the directory is missing too, as Windows reports them.
DWORD Win32PathErrorOf(int errnoValue, const Text8& linuxPath);

// Sets the last error from errno for a call on linuxPath and returns FALSE.
BOOL FailWithPathErrno(const Text8& linuxPath);
