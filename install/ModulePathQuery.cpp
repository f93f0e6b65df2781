/*
 * Fetches the running executable's own path, which the null module selects.
 */
#include "install/ModulePathQuery.h"

DWORD QueryModulePath(LPWSTR buffer, DWORD size) { return GetModuleFileNameW(nullptr, buffer, size); }
