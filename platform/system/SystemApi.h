// The system's face as the class library and the logic see it: the platform's own names and
// types (DeleteFileW, GetLastError, CreateMutexW, WCHAR, BOOL, TEXT). On Windows the real ones
// from the toolchain's headers; on Linux the declarations of this layer's Linux services, which
// keep the same contracts.
#pragma once

#ifdef _WIN32
#include "platform/win32/SystemApi.h"
#else
#include "platform/linux/SystemApi.h"
#endif
