#include "platform/linux/tray/TrayApi.h"
#include "platform/linux/tray/TrayConnection.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>

#include "platform/linux/core/Text.h"
#include "platform/linux/gui/IconScaling.h"
#include "platform/linux/text/Names.h"

namespace {

const long kSystemTrayRequestDock = 0;
const unsigned long kXEmbedVersion = 0;
const unsigned long kXEmbedMapped = 1;
const int kDefaultIconSize = 16;

// The last protocol error on the connection: the tray thread is the program's only X user.
int g_xError = 0;

int RecordError(Display*, XErrorEvent* error)
{
    g_xError = error->error_code;
    return 0;
}

// The library's own handler of a lost connection reports it and ends the process.
int IgnoreLostConnection(Display*) { return 0; }

// The bit offset and width of a colour channel in a true-colour pixel.
struct Channel {
    int shift = 0;
    int bits = 0;
    explicit Channel(unsigned long mask)
    {
        for (; mask && !(mask & 1); mask >>= 1) ++shift;
        for (; mask & 1; mask >>= 1) ++bits;
    }
    unsigned long Place(uint32_t value8) const
    {
        return bits >= 8 ? static_cast<unsigned long>(value8) << (shift + bits - 8)
                         : static_cast<unsigned long>(value8 >> (8 - bits)) << shift;
    }
};

// A window property of 8-bit text.
Text8 Latin1Of(const Text16& text)
{
    Text8 latin1;
    for (char16_t c : text) latin1 += c < 0x100 ? static_cast<char>(c) : '?';
    return latin1;
}

// WM_CLASS: the instance's name, then the class's, each ending in a zero byte; the class is the
// name with a capital, as X programs name theirs.
Text8 WindowClassOf(const Text8& programName)
{
    Text8 windowClass = programName;
    windowClass.append(1, '\0');
    Text8 className = programName;
    if (!className.empty() && className[0] >= 'a' && className[0] <= 'z') className[0] -= 'a' - 'A';
    windowClass.append(className);
    windowClass.append(1, '\0');
    return windowClass;
}

}  // namespace

TrayConnection::~TrayConnection()
{
    if (!m_display) return;
    if (!Lost()) {
        for (const Icon& icon : m_icons)
            if (icon.window) m_x.XDestroyWindow(m_display, icon.window);
        m_x.XSync(m_display, False);
    }
    m_x.XCloseDisplay(m_display);
    m_x.XSetErrorHandler(m_previousErrorHandler);
    m_x.XSetIOErrorHandler(m_previousIOErrorHandler);
}

DWORD TrayConnection::Open()
{
    m_display = m_x.XOpenDisplay(nullptr);
    if (!m_display) return ERROR_NOT_READY;
    // The connection must not outlive us in a program we start; and a lost server must not end
    // the process (the library's handlers exit), only our use of it.
    fcntl(m_x.XConnectionNumber(m_display), F_SETFD, FD_CLOEXEC);
    m_previousIOErrorHandler = m_x.XSetIOErrorHandler(&IgnoreLostConnection);
    m_x.XSetIOErrorExitHandler(m_display, &OnConnectionLost, this);
    m_previousErrorHandler = m_x.XSetErrorHandler(&RecordError);

    const int screen = m_x.XDefaultScreen(m_display);
    m_root = m_x.XRootWindow(m_display, screen);
    char trayName[32];
    std::snprintf(trayName, sizeof trayName, "_NET_SYSTEM_TRAY_S%d", screen);
    // All in one round trip: asked one by one, they were most of the icon's first appearance.
    char* names[] = {trayName,
                     const_cast<char*>("_NET_SYSTEM_TRAY_OPCODE"),
                     const_cast<char*>("_XEMBED_INFO"),
                     const_cast<char*>("_NET_WM_NAME"),
                     const_cast<char*>("UTF8_STRING"),
                     const_cast<char*>("MANAGER")};
    Atom atoms[6] = {};
    if (!m_x.XInternAtoms(m_display, names, 6, False, atoms)) return ERROR_NOT_READY;
    m_trayAtom = atoms[0];
    m_opcodeAtom = atoms[1];
    m_xembedInfoAtom = atoms[2];
    m_netNameAtom = atoms[3];
    m_utf8Atom = atoms[4];
    m_managerAtom = atoms[5];
    // A tray that starts later announces itself on the root window.
    m_x.XSelectInput(m_display, m_root, StructureNotifyMask);
    if (!m_x.XGetSelectionOwner(m_display, m_trayAtom) || !Synced()) return ERROR_NOT_READY;
    return 0;
}

int TrayConnection::EventDescriptor() const
{
    return m_display && !m_lost ? m_x.XConnectionNumber(m_display) : -1;
}

void TrayConnection::OnConnectionLost(Display*, void* self)
{
    static_cast<TrayConnection*>(self)->m_lost = true;
}

// Whether the server has gone. A hang-up seen on the socket spares the library its own way of
// finding out, which leaves its display lock unbalanced once it does not end the process.
bool TrayConnection::Lost()
{
    if (m_lost) return true;
    pollfd socket = {m_x.XConnectionNumber(m_display), 0, 0};
    if (poll(&socket, 1, 0) > 0 && (socket.revents & (POLLHUP | POLLERR))) m_lost = true;
    return m_lost;
}

DWORD TrayConnection::Add(const TrayIconKey& key, const TrayIconChange& change)
{
    if (Lost()) return ERROR_BROKEN_PIPE;
    if (Find(key)) return ERROR_ALREADY_EXISTS;
    Icon icon;
    icon.key = key;
    icon.picture = change.picture;
    icon.tip = change.tip;
    icon.width = icon.picture.width > 0 ? icon.picture.width : kDefaultIconSize;
    icon.height = icon.picture.height > 0 ? icon.picture.height : kDefaultIconSize;

    // Never mapped by us: the tray maps it once embedded (the XEmbed "mapped" flag).
    XSetWindowAttributes attributes = {};
    attributes.background_pixmap = ParentRelative;
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    icon.window = m_x.XCreateWindow(m_display, m_root, 0, 0, icon.width, icon.height, 0,
                                    CopyFromParent, InputOutput, CopyFromParent,
                                    CWBackPixmap | CWEventMask, &attributes);
    const unsigned long xembedInfo[2] = {kXEmbedVersion, kXEmbedMapped};
    m_x.XChangeProperty(m_display, icon.window, m_xembedInfoAtom, m_xembedInfoAtom, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(xembedInfo), 2);
    const Text8 windowClass = WindowClassOf(m_programName);
    m_x.XChangeProperty(m_display, icon.window, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(windowClass.c_str()),
                        static_cast<int>(windowClass.size()));
    // Trays give an icon the size it asks for through its size hints, else next to nothing.
    XSizeHints size = {};
    size.flags = PMinSize | PBaseSize;
    size.min_width = size.base_width = icon.width;
    size.min_height = size.base_height = icon.height;
    m_x.XSetWMNormalHints(m_display, icon.window, &size);
    SetNames(icon);
    if (!RequestDock(icon.window) || !Synced()) {
        if (!m_lost) m_x.XDestroyWindow(m_display, icon.window);
        return m_lost ? ERROR_BROKEN_PIPE : ERROR_NOT_READY;
    }
    m_icons.push_back(std::move(icon));
    return 0;
}

DWORD TrayConnection::Modify(const TrayIconKey& key, const TrayIconChange& change)
{
    Icon* icon = Find(key);
    if (!icon) return ERROR_FILE_NOT_FOUND;
    if (Lost()) return ERROR_BROKEN_PIPE;
    Apply(*icon, change);
    return Synced() ? 0 : ERROR_BROKEN_PIPE;
}

DWORD TrayConnection::Delete(const TrayIconKey& key)
{
    Icon* icon = Find(key);
    if (!icon) return ERROR_FILE_NOT_FOUND;
    const Window window = icon->window;
    m_icons.erase(static_cast<size_t>(icon - m_icons.data()));
    if (Lost()) return ERROR_BROKEN_PIPE;
    // The tray lets go of a window that is destroyed. The request is sent, not waited for: the
    // server carries out one connection's requests in order, whatever this program asks next,
    // and a program that removes its last icon is about to end, which a round trip would delay.
    if (window) m_x.XDestroyWindow(m_display, window);
    m_x.XFlush(m_display);
    return m_lost ? ERROR_BROKEN_PIPE : 0;
}

void TrayConnection::HandleEvents()
{
    while (!Lost() && m_x.XPending(m_display) > 0) {
        XEvent event;
        m_x.XNextEvent(m_display, &event);
        Handle(event);
    }
}

TrayConnection::Icon* TrayConnection::Find(const TrayIconKey& key)
{
    for (Icon& icon : m_icons)
        if (icon.key.owner == key.owner && icon.key.id == key.id) return &icon;
    return nullptr;
}

TrayConnection::Icon* TrayConnection::FindWindow(Window window)
{
    for (Icon& icon : m_icons)
        if (icon.window == window) return &icon;
    return nullptr;
}

void TrayConnection::Apply(Icon& icon, const TrayIconChange& change)
{
    if (change.setTip) {
        icon.tip = change.tip;
        SetNames(icon);
    }
    if (change.setPicture) {
        icon.picture = change.picture;
        Paint(icon);
    }
}

// The tip is the window's name, in both the old 8-bit and the UTF-8 property.
void TrayConnection::SetNames(const Icon& icon)
{
    const Text8 latin1 = Latin1Of(icon.tip);
    m_x.XChangeProperty(m_display, icon.window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(latin1.data()),
                        static_cast<int>(latin1.size()));
    const Text8 utf8 = Utf8Of(icon.tip.c_str(), static_cast<int>(icon.tip.size()));
    m_x.XChangeProperty(m_display, icon.window, m_netNameAtom, m_utf8Atom, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.data()),
                        static_cast<int>(utf8.size()));
}

bool TrayConnection::RequestDock(Window window)
{
    const Window tray = m_x.XGetSelectionOwner(m_display, m_trayAtom);
    if (!tray) return false;
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = tray;
    request.xclient.message_type = m_opcodeAtom;
    request.xclient.format = 32;
    request.xclient.data.l[0] = CurrentTime;
    request.xclient.data.l[1] = kSystemTrayRequestDock;
    request.xclient.data.l[2] = static_cast<long>(window);
    return m_x.XSendEvent(m_display, tray, False, NoEventMask, &request) != 0;
}

// The picture fitted to the window over the tray's own background, where the icon is opaque.
void TrayConnection::Paint(const Icon& icon)
{
    if (m_lost || !icon.window) return;
    m_x.XClearWindow(m_display, icon.window);
    const IconImage fitted = FittedIcon(icon.picture, icon.width, icon.height);
    Visual* visual = m_x.XDefaultVisual(m_display, m_x.XDefaultScreen(m_display));
    if (fitted.pixels.empty() || (visual->c_class != TrueColor && visual->c_class != DirectColor))
        return;

    const int width = fitted.width;
    const int height = fitted.height;
    const int depth = m_x.XDefaultDepth(m_display, m_x.XDefaultScreen(m_display));
    XImage* image = m_x.XCreateImage(m_display, visual, depth, ZPixmap, 0, nullptr, width, height,
                                     32, 0);
    if (!image) return;
    const size_t imageSize = static_cast<size_t>(image->bytes_per_line) * height;
    image->data = static_cast<char*>(std::malloc(imageSize));
    if (!image->data) {
        XDestroyImage(image);
        return;
    }
    const Channel red(visual->red_mask), green(visual->green_mask), blue(visual->blue_mask);
    const int maskStride = (width + 7) / 8;
    Array<char> mask;
    mask.resize(static_cast<size_t>(maskStride) * height);  // all clear
    bool transparent = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t argb = fitted.pixels[static_cast<size_t>(y) * width + x];
            XPutPixel(image, x, y,
                      red.Place((argb >> 16) & 0xFF) | green.Place((argb >> 8) & 0xFF) |
                          blue.Place(argb & 0xFF));
            char& maskByte = mask[static_cast<size_t>(y) * maskStride + x / 8];
            if ((argb >> 24) >= 0x80)
                maskByte |= static_cast<char>(1 << (x % 8));
            else
                transparent = true;
        }

    GC gc = m_x.XCreateGC(m_display, icon.window, 0, nullptr);
    Pixmap clip = 0;
    if (transparent) {
        clip = m_x.XCreateBitmapFromData(m_display, icon.window, mask.data(), width, height);
        m_x.XSetClipMask(m_display, gc, clip);
    }
    m_x.XPutImage(m_display, icon.window, gc, image, 0, 0, 0, 0, width, height);
    if (clip) m_x.XFreePixmap(m_display, clip);
    m_x.XFreeGC(m_display, gc);
    XDestroyImage(image);
    m_x.XFlush(m_display);
}

void TrayConnection::Handle(const XEvent& event)
{
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0)
            if (Icon* icon = FindWindow(event.xexpose.window)) Paint(*icon);
        break;
    case ConfigureNotify:
        if (Icon* icon = FindWindow(event.xconfigure.window)) {
            if (icon->width == event.xconfigure.width && icon->height == event.xconfigure.height)
                break;
            icon->width = event.xconfigure.width;
            icon->height = event.xconfigure.height;
            Paint(*icon);
        }
        break;
    case ReparentNotify:
        // A tray that ends hands its icons back to the root window, and the server maps them
        // there: take ours off the screen until a tray embeds it again.
        if (event.xreparent.parent == m_root && FindWindow(event.xreparent.window))
            m_x.XUnmapWindow(m_display, event.xreparent.window);
        break;
    case DestroyNotify:
        if (Icon* icon = FindWindow(event.xdestroywindow.window)) icon->window = 0;
        break;
    case ClientMessage:
        if (event.xclient.window == m_root && event.xclient.message_type == m_managerAtom &&
            static_cast<Atom>(event.xclient.data.l[1]) == m_trayAtom)
            for (const Icon& icon : m_icons)
                if (icon.window) RequestDock(icon.window);
        break;
    }
}

// Waits for the server to have handled every request so far; false on an error or a lost server.
bool TrayConnection::Synced()
{
    if (Lost()) return false;
    g_xError = 0;
    m_x.XSync(m_display, False);
    return !m_lost && g_xError == 0;
}
