// A menu object. An attached menu is destroyed with the object; temporary objects made by
// FromHandle only wrap a handle and never destroy it.
#pragma once

#include "platform/classlib/AfxObject.h"

class CMenu : public CObject {
public:
    CMenu() = default;
    ~CMenu() override;

    BOOL Attach(HMENU menu);
    HMENU Detach();
    BOOL DestroyMenu();  // destroys the menu and its sub-menus

    // A temporary object for the handle; null for a null handle. It lives until process exit.
    static CMenu* FromHandle(HMENU menu);
    CMenu* GetSubMenu(int position) const;
    UINT GetMenuItemID(int position) const;

    HMENU m_hMenu = nullptr;

private:
    bool m_temporary = false;
};
