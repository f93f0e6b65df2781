// gui: windows, message queues, menus and icons.
//
// A window table (classes, windows, the static control), per-thread message queues with
// SendMessage and PostMessage, menus loaded from menu templates, and icons loaded from icon groups
// and scaled: what the class library's window and menu objects need. A window here is never shown
// anywhere: it is a handle, a procedure and a few fields, enough for code that owns windows only
// to address messages to them. Every call checks that a handle names a live window, menu or icon,
// so a stale one fails with its code (1400, 1401, 1402) instead of reaching freed memory; window
// handles are never reused, so a stale one is never taken for a newer window. A program's first
// window begins the tray's connection
// in the background (WindowCreation.h). Relies on: POSIX threads; nothing is drawn, so no display
// is needed here.
#pragma once

#include "platform/linux/core/CoreApi.h"

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_CAPTION 0x00C00000u
#define WM_NULL 0x0000
#define WM_DESTROY 0x0002
#define WM_QUIT 0x0012
#define WM_COMMAND 0x0111
#define WM_USER 0x0400
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define GWLP_WNDPROC (-4)
#define GWLP_ID (-12)
#define MF_POPUP 0x10u
#define BI_RGB 0u

typedef WORD ATOM;

// ---- windows -------------------------------------------------------------------------------
// A window belongs to the thread that made it; class names compare without regard to case.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
// WM_DESTROY to the window, then to its children, as Windows orders it; then all of them go. Only
// the window's own thread may destroy it (5).
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
// Gives the previous value; as on Windows, a previous 0 leaves the last error at 0.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
int GetWindowTextW(HWND window, LPWSTR buffer, int size);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- messages ------------------------------------------------------------------------------
// One queue per thread, in Windows' order: messages that other threads send are handled first,
// inside GetMessageW or while the thread itself waits in SendMessageW; then posted messages,
// oldest first; WM_QUIT once no posted message is left. A thread that ends answers what is still
// sent to it with 0 and takes no more messages.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Nonzero for a message, 0 for WM_QUIT, -1 (last error set) for a bad argument.
BOOL GetMessageW(LPMSG message, HWND window, UINT first, UINT last);
// No keyboard input reaches these windows, so there is nothing to translate: FALSE.
BOOL TranslateMessage(const MSG* message);
// Only to a window of the calling thread (1408).
LRESULT DispatchMessageW(const MSG* message);

// ---- icons and menus -----------------------------------------------------------------------
// The image of a group icon that Windows' LoadIcon would take for the system's icon size,
// decoded; shared per module and group, as Windows shares LoadIcon's icons, and living as long as
// the module.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
// A shared icon stays until its module goes: destroying it succeeds and changes nothing.
BOOL DestroyIcon(HICON icon);
// One menu per level of a menu template, each with its own handle, as Windows builds them;
// DestroyMenu takes a menu's sub-menus with it.
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
HMENU GetSubMenu(HMENU menu, int position);
UINT GetMenuItemID(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// ---- for the tests -------------------------------------------------------------------------
// Window classes of one's own and messages posted across threads: the updater's windows are the
// class library's, and it posts nothing.
typedef struct tagWNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    void* hCursor;
    void* hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
} WNDCLASSW;

ATOM RegisterClassW(const WNDCLASSW* windowClass);
// To a thread that has ended: 1444.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
