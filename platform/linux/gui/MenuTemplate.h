// The standard menu template of an RT_MENU resource: a MENUHEADER (version 0, the length of any
// extra header bytes), then the items of the menu in order. Each item is its flags (MF_POPUP: a
// sub-menu's items follow it; MF_END: the last item of its level), a command id unless it is a
// pop-up, and a NUL-terminated UTF-16 text.
#pragma once

#include <cstddef>

#include "platform/linux/gui/GuiApi.h"
#include "platform/linux/core/Array.h"
#include "platform/linux/core/Text.h"

struct MenuTemplateItem {
    UINT flags = 0;  // as stored, without MF_END
    UINT id = 0;     // 0 for a pop-up
    Text16 text;
    Array<MenuTemplateItem> subItems;  // a pop-up's
};

// The items of a template; false for another version or anything that does not fit the bytes
// (pop-ups nest at most 32 levels deep).
bool ReadMenuTemplate(const BYTE* bytes, size_t size, Array<MenuTemplateItem>& items);
