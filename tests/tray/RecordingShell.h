// A notification area that records each call instead of showing anything, and answers as told.
#pragma once

#include <string>
#include <vector>

#include "platform/system/SystemApi.h"

struct ShellCall {
    DWORD message = 0;
    DWORD recordSize = 0;
    UINT flags = 0;
    HWND window = nullptr;
    UINT iconId = 0;
    UINT callbackMessage = 0;
    HICON icon = nullptr;
    std::basic_string<WCHAR> tip;  // up to the first NUL of the field
    const void* record = nullptr;  // where the record the shell was given lies
};

class RecordingShell {
public:
    RecordingShell();  // starts with no calls, answering TRUE
    ~RecordingShell();

    // The answer to the next call only; later calls get TRUE again.
    void RefuseNextCall() { m_refuseNext = true; }
    const std::vector<ShellCall>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }

    BOOL Record(DWORD message, const NOTIFYICONDATAW& data);

private:
    std::vector<ShellCall> m_calls;
    bool m_refuseNext = false;
};
