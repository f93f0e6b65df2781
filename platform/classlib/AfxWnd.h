// A window object and the system window it may hold.
#pragma once

#include "platform/classlib/AfxObject.h"

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd() = default;
    ~CWnd() override;  // destroys a system window still held

    // Creates the system window. A child window gets its identifier as the system's control id;
    // a top-level window has no such slot (the system reads that argument as its menu), so the
    // identifier stays with the window object, which answers GetDlgCtrlID with it.
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                  const RECT& rect, CWnd* parent, UINT id, LPVOID param = nullptr);
    BOOL DestroyWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    int GetDlgCtrlID() const { return static_cast<int>(m_nID); }

    HWND m_hWnd = nullptr;

private:
    UINT m_nID = 0;
};
