/*
 * Loads libX11 at run time and hands out a table of its functions, so the program needs no link to
 * it and can run where it is absent. LoadX11Library calls Load once, and Load fills the table
 * through Resolve, one symbol at a time. The table is all or nothing: callers get either every
 * function or null, which the tray thread's start reports as not supported.
 */
#include "X11Library.h"

#include <dlfcn.h>

namespace {

// Fills one entry; false when the symbol is missing.
template <class Function>
bool Resolve(void* library, const char* name, Function& function)
{
    // The type of the table's field decides the cast; nothing checks it against the library's real
    // signature.
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const X11Library* Load()
{
    // RTLD_NOW makes unresolved references fail here rather than at a later call, and RTLD_LOCAL
    // keeps the library's symbols out of lookups by libraries loaded afterwards.
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static X11Library x;
    const bool complete =
        Resolve(library, "XOpenDisplay", x.XOpenDisplay) &&
        Resolve(library, "XCloseDisplay", x.XCloseDisplay) &&
        Resolve(library, "XConnectionNumber", x.XConnectionNumber) &&
        Resolve(library, "XDefaultScreen", x.XDefaultScreen) &&
        Resolve(library, "XRootWindow", x.XRootWindow) &&
        Resolve(library, "XDefaultVisual", x.XDefaultVisual) &&
        Resolve(library, "XDefaultDepth", x.XDefaultDepth) &&
        Resolve(library, "XInternAtoms", x.XInternAtoms) &&
        Resolve(library, "XGetSelectionOwner", x.XGetSelectionOwner) &&
        Resolve(library, "XCreateWindow", x.XCreateWindow) &&
        Resolve(library, "XDestroyWindow", x.XDestroyWindow) &&
        Resolve(library, "XUnmapWindow", x.XUnmapWindow) &&
        Resolve(library, "XSelectInput", x.XSelectInput) &&
        Resolve(library, "XChangeProperty", x.XChangeProperty) &&
        Resolve(library, "XSendEvent", x.XSendEvent) &&
        Resolve(library, "XSetWMNormalHints", x.XSetWMNormalHints) &&
        Resolve(library, "XCreateGC", x.XCreateGC) &&
        Resolve(library, "XFreeGC", x.XFreeGC) &&
        Resolve(library, "XSetClipMask", x.XSetClipMask) &&
        Resolve(library, "XCreateImage", x.XCreateImage) &&
        Resolve(library, "XPutImage", x.XPutImage) &&
        Resolve(library, "XCreateBitmapFromData", x.XCreateBitmapFromData) &&
        Resolve(library, "XFreePixmap", x.XFreePixmap) &&
        Resolve(library, "XClearWindow", x.XClearWindow) &&
        Resolve(library, "XPending", x.XPending) &&
        Resolve(library, "XNextEvent", x.XNextEvent) &&
        Resolve(library, "XFlush", x.XFlush) &&
        Resolve(library, "XSync", x.XSync) &&
        Resolve(library, "XSetErrorHandler", x.XSetErrorHandler) &&
        Resolve(library, "XSetIOErrorHandler", x.XSetIOErrorHandler) &&
        Resolve(library, "XSetIOErrorExitHandler", x.XSetIOErrorExitHandler);
    // On success the library is never closed, as the pointers in the table lead into it.
    if (complete) return &x;
    dlclose(library);
    return nullptr;
}

}  // namespace

const X11Library* LoadX11Library()
{
    // The first result is kept for the life of the process, null included, so a failed load is not
    // tried again. Initialization of a local static is thread-safe.
    static const X11Library* library = Load();
    return library;
}
