// The system services the updater calls: on Windows, the real ones from the toolchain's headers,
// with the shell's notification-area record in its 152-byte form.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN  // keeps shellapi.h and its larger record out
#endif
#include <windows.h>

#include "platform/system/NotifyIconData.h"

// Declared without dllimport so that a test can link a recording shell in its place.
extern "C" BOOL WINAPI Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);
#define Shell_NotifyIcon Shell_NotifyIconW
