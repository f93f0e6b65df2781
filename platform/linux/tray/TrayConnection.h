// One connection to the X server and the icon windows the tray embeds for us. Used by the tray
// thread only: every X call of the program happens on that one thread.
#pragma once

#include "platform/linux/core/Array.h"
#include "platform/linux/core/Text.h"
#include "platform/linux/tray/TrayThread.h"
#include "platform/linux/tray/X11Library.h"

class TrayConnection {
public:
    // programName names the icon windows to the desktop (their WM_CLASS).
    TrayConnection(const X11Library& x, const Text8& programName)
        : m_x(x), m_programName(programName)
    {
    }
    ~TrayConnection();  // takes the icons out of the tray and closes the connection
    TrayConnection(const TrayConnection&) = delete;
    TrayConnection& operator=(const TrayConnection&) = delete;

    // Connects to the display of the environment and finds its tray. 0, or the error code.
    DWORD Open();
    // The descriptor that becomes readable when the server has sent something.
    int EventDescriptor() const;
    // Handles everything the server has sent: repaints, size changes, docking, a new tray.
    void HandleEvents();

    // Each gives 0 or the error code of TrayThread.h.
    DWORD Add(const TrayIconKey& key, const TrayIconChange& change);
    DWORD Modify(const TrayIconKey& key, const TrayIconChange& change);
    DWORD Delete(const TrayIconKey& key);
    bool Empty() const { return m_icons.empty(); }
    // Whether the server has gone.
    bool Lost();

private:
    struct Icon {
        TrayIconKey key;
        Window window = 0;
        IconImage picture;
        Text16 tip;
        int width = 0;
        int height = 0;
    };

    static void OnConnectionLost(Display* display, void* self);
    Icon* Find(const TrayIconKey& key);
    Icon* FindWindow(Window window);
    void Apply(Icon& icon, const TrayIconChange& change);
    void SetNames(const Icon& icon);
    bool RequestDock(Window window);
    void Paint(const Icon& icon);
    void Handle(const XEvent& event);
    bool Synced();

    const X11Library& m_x;
    const Text8 m_programName;
    Display* m_display = nullptr;
    bool m_lost = false;
    Window m_root = 0;
    Atom m_trayAtom = 0;
    Atom m_opcodeAtom = 0;
    Atom m_xembedInfoAtom = 0;
    Atom m_netNameAtom = 0;
    Atom m_utf8Atom = 0;
    Atom m_managerAtom = 0;
    XErrorHandler m_previousErrorHandler = nullptr;
    XIOErrorHandler m_previousIOErrorHandler = nullptr;
    Array<Icon> m_icons;
};
