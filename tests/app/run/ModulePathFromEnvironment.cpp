// In place of the system's answer: the module path in NORBE_TEST_MODULE_PATH (ASCII), reported
// as the system reports a path that fits.
#include <cstdlib>

#include "install/ModulePathQuery.h"

DWORD QueryModulePath(LPWSTR buffer, DWORD size)
{
    const char* path = std::getenv("NORBE_TEST_MODULE_PATH");
    DWORD length = 0;
    for (; path && path[length] && length + 1 < size; ++length)
        buffer[length] = static_cast<WCHAR>(static_cast<unsigned char>(path[length]));
    buffer[length] = 0;
    return length;
}
