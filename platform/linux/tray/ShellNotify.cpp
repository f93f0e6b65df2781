// The shell's notification area on Linux (contract: TrayApi.h): each message becomes a request
// to the tray thread (TrayThread.h).
#include "platform/linux/core/Errors.h"
#include "platform/linux/tray/TrayApi.h"
#include "platform/linux/tray/TrayThread.h"

namespace {

TrayIconChange ChangeOf(const NOTIFYICONDATAW& data)
{
    TrayIconChange change;
    if (data.uFlags & NIF_ICON) {
        change.setPicture = true;
        if (const IconImage* image = IconImageOf(data.hIcon)) change.picture = *image;
    }
    if (data.uFlags & NIF_TIP) {
        change.setTip = true;
        for (WCHAR c : data.szTip) {  // never past the field, even without its NUL
            if (!c) break;
            change.tip += c;
        }
    }
    return change;
}

// A program that uses the notification area has the X library loaded as it starts, on the tray
// thread, as Windows maps the shell's libraries into a program that imports them before it runs.
// Loaded later, on the first window, the library kept the dynamic loader's lock while the
// program moved its files and started others, and every thread or process start waited for it.
__attribute__((constructor)) void PrepareTrayAtStart() { PrepareTray(); }

}  // namespace

BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data)
{
    if (!data) return FailWith(ERROR_INVALID_PARAMETER);
    const TrayIconKey key = {data->hWnd, data->uID};
    switch (message) {
    case NIM_ADD: return AddTrayIcon(key, ChangeOf(*data));
    case NIM_MODIFY: return ModifyTrayIcon(key, ChangeOf(*data));
    case NIM_DELETE: return DeleteTrayIcon(key);
    }
    return FailWith(ERROR_INVALID_PARAMETER);
}
