#include <unistd.h>

#include "platform/system/SystemApi.h"

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
