// Windows error codes for Linux failures: errno is mapped once, here, by one table.
#pragma once

#include "SystemApi.h"

// The Windows code for an errno value of a call on a path or a descriptor.
DWORD Win32ErrorOf(int errnoValue);

// Sets the last error from errno and returns FALSE, for the common failure tail of a call.
BOOL FailWithErrno();
// Sets the last error to code and returns FALSE.
BOOL FailWith(DWORD code);
