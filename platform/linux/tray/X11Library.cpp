/*
 * Opens libX11 at run time and fills a table of function pointers from it, all or nothing. The
 * first call of LoadX11Library runs Load under a pthread once-guard, and Load publishes the table
 * through g_loaded only when each lookup has succeeded. Later calls just return that pointer, so a
 * failed load is remembered as null and not tried again.
 */
#include "platform/linux/tray/TrayApi.h"
#include "platform/linux/tray/X11Library.h"

#include <dlfcn.h>
#include <pthread.h>

namespace {

// Fills one entry; false when the symbol is missing.
template <class Function>
bool Resolve(void* library, const char* name, Function& function)
{
    // The type comes from the table entry, so name and entry must match: dlsym returns an untyped
    // address and the cast hides a mismatch.
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

X11Library g_x;                       // constant-initialised: filled once, by Load
const X11Library* g_loaded = nullptr;  // &g_x once it is complete

void Load()
{
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call.
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    X11Library& x = g_x;
    // The chain stops at the first missing symbol: without the last one, 30 entries are filled,
    // yet complete is false.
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
    if (complete) {
        // The handle is never closed on this path, since the table's pointers lead into the
        // library.
        g_loaded = &x;
        return;
    }
    // Entries already filled may now dangle; g_loaded stays null, so no caller receives them.
    dlclose(library);
}

}  // namespace

const X11Library* LoadX11Library()
{
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    // Concurrent first callers wait here until Load has returned, so they all read the final
    // g_loaded.
    pthread_once(&once, &Load);
    return g_loaded;
}
