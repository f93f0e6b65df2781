// tray: the notification-area icon over X.
//
// Shell_NotifyIconW as an XEmbed tray icon, on a thread of its own that owns the X connection: no
// call waits for the X server longer than a bound of 250 ms, and without a display, an X library or
// a tray the call fails at once and the update goes on. A program that uses the notification area
// starts that thread as it starts, when a display is named, to load libX11 while the program has
// other things to do; the thread connects only for the program's first window or icon. An icon's
// removal is sent without waiting for the server's answer. Relies on: libX11, loaded at run time
// with dlopen (the program itself needs only the C library), and a freedesktop system tray.
//
// Included by platform/linux/SystemApi.h after the base types.
#pragma once

// Shell_NotifyIconW is declared with its record, which both builds share.
#include "platform/system/NotifyIconData.h"

// On Linux: NIM_ADD, NIM_MODIFY, NIM_DELETE of the icon that the record's window and number name,
// as the shell knows icons; the icon and the tip go to the desktop's system tray. The record's
// size field is not checked (the layout is this build's own), and pointer events on the icon are
// not reported: no window of the program handles them.
