// libX11, loaded on first use instead of linked: a machine without X still runs the program.
// The table holds the library's functions under their own names.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

struct X11Library {
    decltype(&::XOpenDisplay) XOpenDisplay;
    decltype(&::XCloseDisplay) XCloseDisplay;
    decltype(&::XConnectionNumber) XConnectionNumber;
    decltype(&::XDefaultScreen) XDefaultScreen;
    decltype(&::XRootWindow) XRootWindow;
    decltype(&::XDefaultVisual) XDefaultVisual;
    decltype(&::XDefaultDepth) XDefaultDepth;
    decltype(&::XInternAtoms) XInternAtoms;
    decltype(&::XGetSelectionOwner) XGetSelectionOwner;
    decltype(&::XCreateWindow) XCreateWindow;
    decltype(&::XDestroyWindow) XDestroyWindow;
    decltype(&::XUnmapWindow) XUnmapWindow;
    decltype(&::XSelectInput) XSelectInput;
    decltype(&::XChangeProperty) XChangeProperty;
    decltype(&::XSendEvent) XSendEvent;
    decltype(&::XSetWMNormalHints) XSetWMNormalHints;
    decltype(&::XCreateGC) XCreateGC;
    decltype(&::XFreeGC) XFreeGC;
    decltype(&::XSetClipMask) XSetClipMask;
    decltype(&::XCreateImage) XCreateImage;
    decltype(&::XPutImage) XPutImage;
    decltype(&::XCreateBitmapFromData) XCreateBitmapFromData;
    decltype(&::XFreePixmap) XFreePixmap;
    decltype(&::XClearWindow) XClearWindow;
    decltype(&::XPending) XPending;
    decltype(&::XNextEvent) XNextEvent;
    decltype(&::XFlush) XFlush;
    decltype(&::XSync) XSync;
    decltype(&::XSetErrorHandler) XSetErrorHandler;
    decltype(&::XSetIOErrorHandler) XSetIOErrorHandler;
    decltype(&::XSetIOErrorExitHandler) XSetIOErrorExitHandler;
};

// The library, loaded once; null when it or one of the functions above is missing. A library
// without the I/O-error exit hook (before libX11 1.7) counts as missing: with it, a lost server
// would end the process in the middle of its work.
const X11Library* LoadX11Library();
