// tray: the notification-area icon over X.
//
// Shell_NotifyIconW as an XEmbed tray icon, on a thread of its own that owns the X connection: no
// call waits for the X server longer than a bound of 250 ms, and without a display, an X library or
// a tray the call fails at once and the update goes on. A program that uses the notification area
// starts that thread as it starts, when a display is named, to load libX11 while the program has
// other things to do; the thread connects only for the program's first window or icon. An icon's
// removal is sent without waiting for the server's answer. Relies on: libX11, loaded at run time
// with dlopen (the program itself needs only the C library), and a freedesktop system tray.
#pragma once

#include "platform/linux/core/CoreApi.h"

// The shell's record in the first form that Windows' shell takes (the Windows build declares the
// same): the first seven fields.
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

// On Linux: NIM_ADD, NIM_MODIFY, NIM_DELETE of the icon that the record's window and number name,
// as the shell knows icons; the icon and the tip go to the desktop's system tray. The record's
// size field is not checked (the layout is this build's own), and pointer events on the icon are
// not reported: no window of the program handles them.
BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);
#define Shell_NotifyIcon Shell_NotifyIconW
