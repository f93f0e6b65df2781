// What the message functions need of a window. Windows belong to the thread that created them;
// their messages are handled on that thread.
#pragma once

#include "platform/linux/gui/GuiApi.h"

struct WindowTarget {
    WNDPROC procedure = nullptr;
    DWORD thread = 0;  // the creating thread
};

// The window's procedure and thread; FALSE with last error 1400 when it is no window.
BOOL FindWindowTarget(HWND window, WindowTarget& target);
