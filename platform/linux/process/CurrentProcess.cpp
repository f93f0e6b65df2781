/*
 * Uses the Linux pid as the Windows process id.
 */
#include <unistd.h>

#include "platform/linux/process/ProcessApi.h"

// A pid is positive, so the cast keeps its value.
DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
