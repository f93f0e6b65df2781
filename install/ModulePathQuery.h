// The one place that asks the system where the updater runs (a test links its own in place).
#pragma once

#include "platform/system/SystemApi.h"

// GetModuleFileNameW for the running program: its result, with the buffer filled as it fills it
// (a path that does not fit gives size, and as much of the path as fits).
DWORD QueryModulePath(LPWSTR buffer, DWORD size);
