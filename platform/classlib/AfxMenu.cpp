#include "platform/classlib/AfxMenu.h"

#include <cstdlib>

namespace {

// Temporary menu objects, one per handle seen, kept for the process's life: the process's end
// frees them. The table has no destructor and starts as constants, so it needs neither a guard
// nor an exit-time destructor from the C++ run time.
struct TemporaryMenus {
    CMenu** items = nullptr;
    int count = 0;

    CMenu* For(HMENU handle)
    {
        for (int i = 0; i < count; ++i)
            if (items[i]->m_hMenu == handle) return items[i];
        void* grown = std::realloc(items, sizeof(CMenu*) * static_cast<size_t>(count + 1));
        if (!grown) return nullptr;
        items = static_cast<CMenu**>(grown);
        return items[count++] = new CMenu;
    }
};

TemporaryMenus temporaries;

}  // namespace

CMenu::~CMenu()
{
    if (m_temporary)
        Detach();
    else
        DestroyMenu();
}

BOOL CMenu::Attach(HMENU menu)
{
    if (!menu) return FALSE;
    m_hMenu = menu;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu) return FALSE;
    return ::DestroyMenu(Detach());
}

CMenu* CMenu::FromHandle(HMENU menu)
{
    if (!menu) return nullptr;
    CMenu* temporary = temporaries.For(menu);
    if (temporary) {
        temporary->m_hMenu = menu;
        temporary->m_temporary = true;
    }
    return temporary;
}

CMenu* CMenu::GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }

UINT CMenu::GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
