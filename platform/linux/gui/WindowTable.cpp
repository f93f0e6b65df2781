// In-process windows with the platform's rules: classes, creation, identifiers, text, procedure,
// destruction (contract: GuiApi.h).
#include <algorithm>

#include "platform/linux/core/Array.h"
#include "platform/linux/core/Errors.h"
#include "platform/linux/core/ProcessWide.h"
#include "platform/linux/core/Text.h"
#include "platform/linux/core/ThreadIdentity.h"
#include "platform/linux/core/Threads.h"
#include "platform/linux/gui/GuiApi.h"
#include "platform/linux/gui/WindowCreation.h"
#include "platform/linux/gui/WindowTarget.h"

namespace {

// Atoms count up from here: the first class registered gets 0xC000, the second 0xC001.
const ATOM kFirstClassAtom = 0xC000;

// A class is identified by its name together with its module, so two modules may each register the
// same name.
struct WindowClass {
    Text16 name;
    HINSTANCE instance = nullptr;
    WNDPROC procedure = nullptr;
    ATOM atom = 0;
};

// The procedure is taken from the class at creation and belongs to the window from then on:
// replacing it through SetWindowLongPtrW affects this window alone.
struct Window {
    HWND handle = nullptr;
    WNDPROC procedure = nullptr;
    LONG_PTR id = 0;  // a child's control id; a top-level window's menu
    Text16 text;
    HWND parent = nullptr;
    DWORD thread = 0;
    bool destroying = false;
};

// Serves the built-in STATIC class, which has no behaviour beyond the default.
LRESULT CALLBACK StaticControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// Folds only a to z; other letters must match exactly.
char16_t FoldCase(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Class names compare without regard to case, as the platform's do.
bool SameClassName(const Text16& a, LPCWSTR b)
{
    size_t i = 0;
    for (; i < a.size(); ++i)
        if (!b[i] || FoldCase(a[i]) != FoldCase(b[i])) return false;
    // The second name must end here as well, or "Tray" would match "TrayIcon".
    return b[i] == 0;
}

// A null or a numeric resource id gives an empty text, since neither points to characters.
Text16 TextOf(LPCWSTR text)
{
    return text && !IS_INTRESOURCE(text) ? Text16(text) : Text16();
}

// Every window and class of the process. Handles are never reused, so a stale handle is never
// taken for a newer window; the lock is never held while a window procedure runs. A program has
// a handful of windows, so they are looked up one by one.
class WindowTable {
public:
    static WindowTable& Instance() { return ProcessWide<WindowTable>(); }

    Lock lock;
    Array<WindowClass> localClasses;
    Array<Window> windows;

    // The caller holds the lock. The records lie in the array itself, so the pointer must not be
    // used after the lock is let go or after a window is added or removed.
    Window* Find(HWND handle)
    {
        for (Window& window : windows)
            if (window.handle == handle) return &window;
        return nullptr;
    }

    HWND Add(Window&& window)
    {
        // The handle is a counter value and not an address: the first window gets 0x10020, the
        // next 0x10022.
        window.handle = reinterpret_cast<HWND>(m_nextHandle);
        m_nextHandle += 2;
        return windows.emplace_back(std::move(window)).handle;
    }

    // Does nothing for a handle that is no longer in the table.
    void Remove(HWND handle)
    {
        if (Window* window = Find(handle))
            windows.erase(static_cast<size_t>(window - windows.data()));
    }

    ATOM NextAtom() { return m_nextAtom++; }

    // The procedure of the class named (or numbered by atom) that the module may use: one of its
    // own, else a system class; null when there is none.
    WNDPROC ProcedureOfClass(LPCWSTR className, HINSTANCE module)
    {
        // The module's own classes are searched first, so one it registered as "static" wins over
        // the built-in class.
        for (const WindowClass& cls : localClasses) {
            if (cls.instance != module) continue;
            const bool named = IS_INTRESOURCE(className)
                                   ? cls.atom == LOWORD(reinterpret_cast<ULONG_PTR>(className))
                                   : SameClassName(cls.name, className);
            if (named) return cls.procedure;
        }
        // The built-in class has no atom and is found by name only, from any module.
        if (!IS_INTRESOURCE(className) && SameClassName(u"STATIC", className))
            return &StaticControlProcedure;
        return nullptr;
    }

private:
    uintptr_t m_nextHandle = 0x10020;
    ATOM m_nextAtom = kFirstClassAtom;
};

// The window's children, for destruction.
Array<HWND> ChildrenOf(WindowTable& table, HWND parent)
{
    // Handles are collected instead of pointers because the procedures run during destruction may
    // change the table.
    Array<HWND> children;
    for (const Window& window : table.windows)
        if (window.parent == parent) children.push_back(window.handle);
    return children;
}

// WM_DESTROY to the window, then to its children, as the platform orders it; then all of them go.
void DestroyTree(HWND window)
{
    // Call this without the lock, which it takes for each table access and releases before calling
    // the procedure. For a parent P with children A and B, WM_DESTROY reaches P, A, B in that
    // order, while the records go in the order A, B, P.
    WindowTable& table = WindowTable::Instance();
    WNDPROC procedure;
    Array<HWND> children;
    {
        Locked hold(table.lock);
        Window* record = table.Find(window);
        // A procedure may call DestroyWindow again while it handles WM_DESTROY; the mark makes
        // that nested call return here instead of recursing without end.
        if (!record || record->destroying) return;
        record->destroying = true;
        procedure = record->procedure;
    }
    // The procedure may call functions such as GetWindowTextW that take the table's lock.
    procedure(window, WM_DESTROY, 0, 0);
    {
        Locked hold(table.lock);
        // Read only after the procedure has run, so children it made or destroyed in WM_DESTROY
        // are accounted for.
        children = ChildrenOf(table, window);
    }
    for (HWND child : children) DestroyTree(child);
    Locked hold(table.lock);
    // The record goes last, so the parent's handle still resolves while its children handle
    // WM_DESTROY.
    table.Remove(window);
}

}  // namespace

ATOM RegisterClassW(const WNDCLASSW* windowClass)
{
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName ||
        IS_INTRESOURCE(windowClass->lpszClassName) || !windowClass->lpszClassName[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowTable& table = WindowTable::Instance();
    Locked hold(table.lock);
    // The lock is held from this check to the insertion, so two threads cannot both register the
    // same class.
    for (const WindowClass& cls : table.localClasses)
        if (cls.instance == windowClass->hInstance &&
            SameClassName(cls.name, windowClass->lpszClassName)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    WindowClass cls;
    cls.name = windowClass->lpszClassName;
    cls.instance = windowClass->hInstance;
    cls.procedure = windowClass->lpfnWndProc;
    cls.atom = table.NextAtom();
    return table.localClasses.emplace_back(std::move(cls)).atom;
}

HWND CreateWindowExW(DWORD, LPCWSTR className, LPCWSTR title, DWORD style, int, int, int, int,
                     HWND parent, HMENU menu, HINSTANCE module, LPVOID)
{
    // Comes before the checks, so a call that fails below counts as well, and before the table's
    // lock is taken.
    NoteWindowCreation();
    const bool child = (style & WS_CHILD) != 0;
    if (child && !parent) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    // A top-level window's menu argument is a menu; a child's is its control id.
    if (!child && menu && !IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    WindowTable& table = WindowTable::Instance();
    // Held until the window is added, so the parent cannot vanish after its check. The menu was
    // checked earlier, which keeps the menu lock and this one from being held together.
    Locked hold(table.lock);
    if (parent && !table.Find(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    Window window;
    // A missing class name ends in the same error as an unknown one.
    window.procedure = className ? table.ProcedureOfClass(className, module) : nullptr;
    if (!window.procedure) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    window.id = reinterpret_cast<LONG_PTR>(menu);
    window.text = TextOf(title);
    window.parent = parent;
    // The creating thread owns the window: DestroyWindow refuses others, and messages are routed
    // by this id.
    window.thread = GetCurrentThreadId();
    return table.Add(std::move(window));
}

BOOL DestroyWindow(HWND window)
{
    WindowTarget target;
    if (!FindWindowTarget(window, target)) return FALSE;
    if (target.thread != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The lock was released after the lookup, so DestroyTree looks the window up again and copes
    // with its absence.
    DestroyTree(window);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    WindowTable& table = WindowTable::Instance();
    Locked hold(table.lock);
    if (table.Find(window)) return TRUE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

BOOL FindWindowTarget(HWND window, WindowTarget& target)
{
    WindowTable& table = WindowTable::Instance();
    Locked hold(table.lock);
    const Window* record = table.Find(window);
    if (!record) return FailWith(ERROR_INVALID_WINDOW_HANDLE);
    // Copies out what a caller needs to run the procedure after the lock is released. A procedure
    // replaced later does not change a target already filled.
    target.procedure = record->procedure;
    target.thread = record->thread;
    return TRUE;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    WindowTable& table = WindowTable::Instance();
    Locked hold(table.lock);
    const Window* record = table.Find(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(record->procedure);
    // A stored id of 0 is returned without touching the last error, so the result alone does not
    // tell it from a failure.
    case GWLP_ID: return record->id;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

// Gives the previous value; as on the platform, a previous 0 leaves the last error at 0.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    WindowTable& table = WindowTable::Instance();
    Locked hold(table.lock);
    Window* record = table.Find(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR previous;
    switch (index) {
    case GWLP_WNDPROC:
        // A window must keep a procedure, because message delivery and destruction call it without
        // a null check.
        if (!value) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        previous = reinterpret_cast<LONG_PTR>(record->procedure);
        record->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_ID:
        previous = record->id;
        record->id = value;
        break;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // Clearing the error lets the caller tell a previous value of 0 from a failed call.
    SetLastError(ERROR_SUCCESS);
    return previous;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int size)
{
    WindowTable& table = WindowTable::Instance();
    Locked hold(table.lock);
    const Window* record = table.Find(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!buffer || size <= 0) return 0;
    // One place is kept for the terminator: "Status" with a size of 4 gives "Sta" and returns 3; a
    // size of 1 writes only the terminator and returns 0.
    const size_t length = std::min(record->text.size(), static_cast<size_t>(size - 1));
    std::copy(record->text.begin(), record->text.begin() + length, buffer);
    buffer[length] = 0;
    return static_cast<int>(length);
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM)
{
    const UINT kClose = 0x0010;
    // Closing destroys the window unless its own procedure handles the message first.
    // DestroyWindow checks the thread, so this takes effect only on the owning one. The result is
    // 0 for every message.
    if (message == kClose) DestroyWindow(window);
    return 0;
}
