// The desktop's notification area, through the freedesktop system tray protocol: each icon is a
// small X window of ours that the tray embeds (XEmbed). While any icon is shown one thread of
// ours owns the X connection and repaints the icons whenever the tray asks, since the program's
// own thread runs no message loop. X is loaded at run time; without X, a display or a tray on
// it, adding an icon fails and nothing else happens.
#pragma once

#include "platform/linux/core/Text.h"
#include "platform/linux/gui/IconImage.h"

// An icon as the shell knows it: the window that owns it and the owner's number for it.
struct TrayIconKey {
    HWND owner = nullptr;
    UINT id = 0;
};

// What a call changes of an icon; a field not set keeps its value (none for a new icon).
struct TrayIconChange {
    bool setPicture = false;
    IconImage picture;  // empty: no picture, the tray's background shows
    bool setTip = false;
    Text16 tip;
};

// Each gives TRUE when the tray has the request, else FALSE with the last error set:
// ERROR_NOT_READY without a display, a server or a tray on it; ERROR_NOT_SUPPORTED when a
// display is named but the X library is missing; ERROR_ALREADY_EXISTS when adding an icon shown
// already; ERROR_FILE_NOT_FOUND when changing or removing an icon not shown; ERROR_BROKEN_PIPE
// once the X server is lost; ERROR_TIMEOUT when the server has not answered within
// kTrayAnswerBound. An icon is never a reason to hold the program up: a call waits at most that
// long, and once one has run out the others fail at once until the server has caught up. An add
// that ran out and completes later is undone, since its caller was told that it failed.
BOOL AddTrayIcon(const TrayIconKey& key, const TrayIconChange& change);
BOOL ModifyTrayIcon(const TrayIconKey& key, const TrayIconChange& change);
BOOL DeleteTrayIcon(const TrayIconKey& key);

// Some hundred times a local server's round trip, and short enough that a server that never
// answers costs an update no more than a blink.
constexpr unsigned kTrayAnswerBound = 250;  // milliseconds

// Starts the tray thread, when a display is named, and has it load the X library and then wait
// until a connection is asked for (BeginTrayConnection or an icon). The start of a program that
// shows icons calls it: the loading takes a millisecond or more, and while it runs the dynamic
// loader's lock is held, which the program's own thread and process starts then wait for. Begun
// as the program starts, it is over before the program's work when the program first waits (an
// update, for its main program to end). A thread that is never asked to connect touches no
// server and needs no end of its own: the process's end takes it.
void PrepareTray();
// Starts connecting to the display of the environment in the background, when no connection is
// there or being made; the making of a window calls it. Until that connection is made, icons are
// taken at once (TRUE) and shown by the tray thread as soon as it is: the X library's loading
// and the server's greeting take some milliseconds that no icon should cost its program. An
// icon taken so that cannot be shown after all (no server, no tray) is dropped, and the calls
// for it then answer as for an icon not shown. Without a display nothing happens; a connection
// that fails is tried again by the next icon, which then waits for it (at most the bound).
void BeginTrayConnection();
