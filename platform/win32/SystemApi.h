// The system services the updater calls: on Windows, the real ones from the toolchain's headers.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN  // keeps shellapi.h and its larger record out
#endif
#include <windows.h>
