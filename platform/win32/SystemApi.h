// The system services the updater calls: on Windows, the real ones from the toolchain's headers,
// with the shell's notification-area record in its first form (152 bytes on 32-bit systems, 168
// on 64-bit ones): its first seven fields, which the shell accepts by their size in cbSize. The
// Linux build declares the same record.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN  // keeps shellapi.h and its larger record out
#endif
#include <windows.h>

#define NIM_ADD 0x0
#define NIM_MODIFY 0x1
#define NIM_DELETE 0x2
#define NIF_MESSAGE 0x1
#define NIF_ICON 0x2
#define NIF_TIP 0x4

typedef struct _NOTIFYICONDATAW {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    WCHAR szTip[64];
} NOTIFYICONDATAW, *PNOTIFYICONDATAW;

// Declared without dllimport, so that a test can link a recording shell in its place.
extern "C" BOOL WINAPI Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);
#define Shell_NotifyIcon Shell_NotifyIconW
