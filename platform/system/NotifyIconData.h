// The shell's notification-area record in its first form (152 bytes on 32-bit systems, 168 on
// 64-bit ones): the first seven fields of the shell's record, which the shell accepts by its
// cbSize; the same on both builds, and the call that takes it. Included by SystemApi.h after the
// system's types.
#pragma once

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

// Declared without dllimport on Windows, so that a test can link a recording shell in its place.
extern "C" BOOL WINAPI Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);
#define Shell_NotifyIcon Shell_NotifyIconW
