// The program's icon in the shell's notification area: the record the shell takes, kept in this
// object, and whether the icon is shown (a non-null hIcon is all we know of the shell's state).
#pragma once

#include "platform/classlib/AfxObject.h"

class CWnd;

class CTrayIcon : public CCmdTarget {
    DECLARE_DYNAMIC(CTrayIcon)
public:
    explicit CTrayIcon(UINT iconId);
    ~CTrayIcon() override;  // removes the icon if it is still shown

    // Where the shell sends the icon's events: the window the object holds now (none for a null
    // object or one without a window) and the message; 0 sends none. Takes effect with the next
    // UpdateIcon.
    void SetCallbackTarget(CWnd* window, UINT callbackMessage);

    // Shows the group icon resourceId (adding or replacing it), or removes the icon when the id
    // is 0 or the icon cannot be loaded. A null tip keeps the stored one. TRUE when there was
    // nothing to remove, else the shell's result.
    BOOL UpdateIcon(UINT resourceId, LPCWSTR tip);

    // The callback message's parameters: a double-click on this icon sends the first command of
    // the first sub-menu of menu 140 to the callback window. 1 when a command was sent, else 0.
    virtual LRESULT HandleIconEvent(WPARAM iconId, LPARAM mouseMessage);

protected:
    NOTIFYICONDATAW m_iconData;
};
