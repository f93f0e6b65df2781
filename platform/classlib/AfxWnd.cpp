/*
 * Ties a system window to an object: CreateEx stores the handle, and DestroyWindow gives it up.
 * The destructor uses the same path.
 */
#include "platform/classlib/AfxWnd.h"

#include "platform/classlib/AfxResource.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

CWnd::~CWnd() { DestroyWindow(); }

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, LPVOID param)
{
    const bool child = (style & WS_CHILD) != 0;
    HMENU menuOrId = child ? reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)) : nullptr;
    // The system wants a size, not a far corner: left 10 and right 110 give a width of 100.
    m_hWnd = CreateWindowExW(exStyle, className, windowName, style, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                             menuOrId, AfxGetInstanceHandle(), param);
    if (!m_hWnd) return FALSE;
    m_nID = id;
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    const BOOL destroyed = ::DestroyWindow(m_hWnd);
    // Cleared whatever the result, so a second call, or the destructor, does nothing.
    m_hWnd = nullptr;
    return destroyed;
}
