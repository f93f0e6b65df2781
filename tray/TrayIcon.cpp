#include "tray/TrayIcon.h"

#include <cstring>

#include "platform/classlib/AfxMenu.h"
#include "platform/classlib/AfxResource.h"
#include "platform/classlib/AfxWnd.h"

namespace {

// The shell knows this record by its size: its first form, whose size follows the pointers' width
// (152 bytes on 32-bit Windows, 168 on 64-bit, where the window and icon handles are 8-byte
// aligned). A 64-bit program that sent the 32-bit size would be read with the wrong layout.
const DWORD kIconDataSize = sizeof(NOTIFYICONDATAW);
static_assert(kIconDataSize == (sizeof(void*) == 8 ? 168 : 152),
              "the shell expects its first notification record of this width");

const UINT kIconMenuId = 140;
const size_t kTipCapacity = sizeof(NOTIFYICONDATAW::szTip) / sizeof(WCHAR);

// The group icon resourceId from the module that holds it; null for 0 or a failed load.
HICON LoadTrayIcon(UINT resourceId)
{
    if (resourceId == 0) return nullptr;
    LPCWSTR name = MAKEINTRESOURCEW(resourceId);
    return LoadIconW(AfxFindResourceHandle(name, RT_GROUP_ICON), name);
}

// Copies the tip with its NUL; a longer tip is cut so that the field still ends in a NUL.
void StoreTip(WCHAR (&field)[kTipCapacity], LPCWSTR tip)
{
    size_t length = 0;
    while (length < kTipCapacity - 1 && tip[length]) ++length;
    std::memcpy(field, tip, length * sizeof(WCHAR));
    field[length] = 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CTrayIcon, CCmdTarget)

CTrayIcon::CTrayIcon(UINT iconId)
{
    std::memset(&m_iconData, 0, sizeof m_iconData);
    m_iconData.cbSize = kIconDataSize;
    m_iconData.uID = iconId;
}

CTrayIcon::~CTrayIcon() { UpdateIcon(0, nullptr); }

void CTrayIcon::SetCallbackTarget(CWnd* window, UINT callbackMessage)
{
    m_iconData.hWnd = window ? window->GetSafeHwnd() : nullptr;
    m_iconData.uCallbackMessage = callbackMessage;
}

BOOL CTrayIcon::UpdateIcon(UINT resourceId, LPCWSTR tip)
{
    HICON newIcon = LoadTrayIcon(resourceId);
    m_iconData.uFlags = 0;

    DWORD shellMessage;
    if (newIcon) {
        shellMessage = m_iconData.hIcon ? NIM_MODIFY : NIM_ADD;
        m_iconData.hIcon = newIcon;
        m_iconData.uFlags = NIF_ICON;
    } else if (m_iconData.hIcon) {
        shellMessage = NIM_DELETE;  // hIcon still names the shown icon during the call
    } else {
        return TRUE;  // nothing shown, nothing to remove
    }

    if (tip) StoreTip(m_iconData.szTip, tip);
    if (m_iconData.szTip[0]) m_iconData.uFlags |= NIF_TIP;
    if (m_iconData.uCallbackMessage && m_iconData.hWnd) m_iconData.uFlags |= NIF_MESSAGE;

    const BOOL result = Shell_NotifyIconW(shellMessage, &m_iconData);
    // A removed icon, or one the shell refused, is not shown: the next icon is added afresh.
    if (shellMessage == NIM_DELETE || !result) m_iconData.hIcon = nullptr;
    return result;
}

LRESULT CTrayIcon::HandleIconEvent(WPARAM iconId, LPARAM mouseMessage)
{
    if (iconId != m_iconData.uID || mouseMessage != WM_LBUTTONDBLCLK) return 0;

    CMenu menu;
    LPCWSTR menuName = MAKEINTRESOURCEW(kIconMenuId);
    menu.Attach(LoadMenuW(AfxFindResourceHandle(menuName, RT_MENU), menuName));
    CMenu* firstSubMenu = menu.GetSubMenu(0);
    if (!firstSubMenu) return 0;

    const UINT commandId = firstSubMenu->GetMenuItemID(0);
    SendMessageW(m_iconData.hWnd, WM_COMMAND, commandId, 0);
    return 1;
}
