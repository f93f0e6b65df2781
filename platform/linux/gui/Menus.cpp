// Menus as in-process objects (contract: GuiApi.h), one per level of a menu template
// (MenuTemplate.h). Every call looks a handle up among the live menus before it follows it.
#include <memory>
#include <utility>

#include "platform/linux/core/Array.h"
#include "platform/linux/core/Errors.h"
#include "platform/linux/core/ProcessWide.h"
#include "platform/linux/core/Text.h"
#include "platform/linux/core/Threads.h"
#include "platform/linux/gui/GuiApi.h"
#include "platform/linux/gui/MenuTemplate.h"
#include "platform/linux/resources/ResourcesApi.h"

namespace {

constexpr UINT kNoCommand = 0xFFFFFFFFu;  // GetMenuItemID of a pop-up or a missing item

struct Menu;

struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    Text16 text;
    Menu* subMenu = nullptr;  // a pop-up's, while it lives
};

struct Menu {
    Array<MenuItem> items;
};

// Owns the menus of every level in one flat list; the links between them own nothing. A menu's
// address is its handle, so callers hold the lock for as long as they use a pointer from here.
struct MenuRegistry {
    Lock lock;
    Array<std::unique_ptr<Menu>> menus;

    // Compares addresses only, so a stale or foreign handle is never dereferenced.
    Menu* Find(HMENU handle)
    {
        for (auto& menu : menus)
            if (reinterpret_cast<HMENU>(menu.get()) == handle) return menu.get();
        return nullptr;
    }

    // Makes one menu for this level and recurses for each pop-up, moving the texts out of the
    // source, which is spent afterwards.
    Menu* Build(Array<MenuTemplateItem>& source)
    {
        // The plain pointer stays good while the recursion adds to the list, since each menu is a
        // separate heap object and only its owner may move.
        Menu* menu = menus.emplace_back(std::make_unique<Menu>()).get();
        for (MenuTemplateItem& sourceItem : source) {
            MenuItem item;
            item.flags = sourceItem.flags;
            item.id = sourceItem.id;
            item.text = std::move(sourceItem.text);
            if (sourceItem.flags & MF_POPUP) item.subMenu = Build(sourceItem.subItems);
            menu->items.push_back(std::move(item));
        }
        return menu;
    }

    // Removes a menu with all its pop-ups in three steps: collect, unlink, free. Unlinking must
    // come before freeing, so that no surviving item points to a freed menu.
    void Destroy(Menu* menu)
    {
        // The list grows while it is walked, hence the index loop: for A with pop-ups B and C, and
        // D under C, it becomes A, B, C, D.
        Array<Menu*> doomed{menu};
        for (size_t i = 0; i < doomed.size(); ++i)
            for (const MenuItem& item : doomed[i]->items)
                if (item.subMenu) doomed.push_back(item.subMenu);
        // A pop-up that was destroyed on its own leaves no dangling link in its parent.
        for (auto& live : menus)
            for (MenuItem& item : live->items)
                if (Contains(doomed, item.subMenu)) item.subMenu = nullptr;
        // Going from the back keeps the positions still to be visited unchanged by an erase.
        for (size_t i = menus.size(); i-- > 0;)
            if (Contains(doomed, menus[i].get())) menus.erase(i);
    }

    static bool Contains(const Array<Menu*>& among, const Menu* menu)
    {
        for (const Menu* each : among)
            if (each == menu) return true;
        return false;
    }
};

MenuRegistry& Registry() { return ProcessWide<MenuRegistry>(); }

// The item at a position of a live menu, or null (last error set for a handle that is none).
const MenuItem* ItemAt(MenuRegistry& registry, HMENU handle, int position)
{
    Menu* menu = registry.Find(handle);
    if (!menu) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    // A position outside the menu gives null without touching the last error, unlike a bad handle.
    // The result points into the menu's items, so it is valid only under the caller's lock.
    if (position < 0 || static_cast<size_t>(position) >= menu->items.size()) return nullptr;
    return &menu->items[static_cast<size_t>(position)];
}

}  // namespace

HMENU LoadMenuW(HINSTANCE module, LPCWSTR name)
{
    HRSRC resource = FindResourceW(module, name, RT_MENU);
    if (!resource) return nullptr;
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, resource)));
    Array<MenuTemplateItem> items;
    // Parsing runs before the lock is taken and before anything is registered, so a bad template
    // leaves no partial menu behind. Each successful call builds a new, separate menu.
    if (!ReadMenuTemplate(bytes, SizeofResource(module, resource), items)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    MenuRegistry& registry = Registry();
    Locked guard(registry.lock);
    return reinterpret_cast<HMENU>(registry.Build(items));
}

HMENU GetSubMenu(HMENU menu, int position)
{
    MenuRegistry& registry = Registry();
    Locked guard(registry.lock);
    const MenuItem* item = ItemAt(registry, menu, position);
    // Null also stands for an item that is no pop-up, or one whose pop-up was destroyed. The
    // handle given remains part of its parent and goes when the parent is destroyed.
    return item ? reinterpret_cast<HMENU>(item->subMenu) : nullptr;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    MenuRegistry& registry = Registry();
    Locked guard(registry.lock);
    const MenuItem* item = ItemAt(registry, menu, position);
    return item && !(item->flags & MF_POPUP) ? item->id : kNoCommand;
}

int GetMenuItemCount(HMENU handle)
{
    MenuRegistry& registry = Registry();
    Locked guard(registry.lock);
    Menu* menu = registry.Find(handle);
    if (!menu) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return -1;
    }
    return static_cast<int>(menu->items.size());
}

// Works for a pop-up's handle too: its parent keeps the item, but GetSubMenu then gives null for
// it.
BOOL DestroyMenu(HMENU handle)
{
    MenuRegistry& registry = Registry();
    Locked guard(registry.lock);
    Menu* menu = registry.Find(handle);
    if (!menu) return FailWith(ERROR_INVALID_MENU_HANDLE);
    registry.Destroy(menu);
    return TRUE;
}

BOOL IsMenu(HMENU handle)
{
    MenuRegistry& registry = Registry();
    Locked guard(registry.lock);
    return registry.Find(handle) ? TRUE : FailWith(ERROR_INVALID_MENU_HANDLE);
}
