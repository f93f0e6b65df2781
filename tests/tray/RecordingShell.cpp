/*
 * Replaces the system's notification call at link time and passes each call to the living
 * recorder, which copies the fields and answers.
 */
#include "RecordingShell.h"

namespace {
RecordingShell* g_shell = nullptr;
}

RecordingShell::RecordingShell() { g_shell = this; }

// Clears the pointer whichever recorder set it, so two must not overlap.
RecordingShell::~RecordingShell() { g_shell = nullptr; }

BOOL RecordingShell::Record(DWORD message, const NOTIFYICONDATAW& data)
{
    ShellCall call;
    call.message = message;
    call.recordSize = data.cbSize;
    call.flags = data.uFlags;
    call.window = data.hWnd;
    call.iconId = data.uID;
    call.callbackMessage = data.uCallbackMessage;
    call.icon = data.hIcon;
    // An address to compare; the record itself belongs to the caller.
    call.record = &data;
    for (WCHAR c : data.szTip) {
        if (!c) break;
        call.tip += c;
    }
    m_calls.push_back(call);
    const bool refuse = m_refuseNext;
    m_refuseNext = false;
    return refuse ? FALSE : TRUE;
}

// Linked in place of the system's: a call with no recording shell in place is refused.
BOOL WINAPI Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data)
{
    return g_shell && data ? g_shell->Record(message, *data) : FALSE;
}
