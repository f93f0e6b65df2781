// The windows and messages the program relies on, run against the real system on Windows and
// against our own layer on Linux: both must give the same answers.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"

namespace {

// Checks window classes, creation, destruction, sending, posting and the message loop through the
// plain Win32 calls. Most windows here use a procedure that logs its calls in a shared vector
// under a mutex; a test acts on a window, then takes the log and compares the order, parameters or
// thread of the calls. A second procedure that logs nothing and gives another answer shows which
// of the two was called. Taking the log also empties it, so what a test reads covers the time
// since the last take.
const UINT kPing = WM_USER + 1;
const UINT kOther = WM_USER + 2;

// What the test windows' procedure saw: window, message, parameters, thread.
struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // The thread the procedure ran on, which need not be the one that sent or posted the message.
    std::thread::id thread;
};

// Guards the log, because a window's procedure runs on the thread that made the window while the
// test may be on another.
std::mutex g_seenLock;
std::vector<Seen> g_seen;

// What the procedure saw of the test's own messages and WM_DESTROY since the last call; the
// system sends its windows more (creation, sizing), which the tests leave alone.
std::vector<Seen> TakeSeen()
{
    std::lock_guard<std::mutex> hold(g_seenLock);
    std::vector<Seen> seen;
    for (const Seen& one : g_seen)
        if (one.message == kPing || one.message == kOther || one.message == WM_DESTROY)
            seen.push_back(one);
    // This drops the filtered-out messages too, so they do not pile up for a later call.
    g_seen.clear();
    return seen;
}

LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    {
        // The lock ends with this block, before DefWindowProcW: default handling can send the
        // window further messages, and re-entering here with the non-recursive mutex held would
        // deadlock.
        std::lock_guard<std::mutex> hold(g_seenLock);
        g_seen.push_back({window, message, wParam, lParam, std::this_thread::get_id()});
    }
    // The answer depends on the parameter, so a sender can tell that its own value arrived: 4
    // gives 40.
    if (message == kPing) return static_cast<LRESULT>(wParam * 10);
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK OtherProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // 77 is no multiple of ten, so it cannot be mistaken for the recording procedure's answer.
    return message == kPing ? 77 : DefWindowProcW(window, message, wParam, lParam);
}

LPCWSTR RecordingClass()
{
    static ATOM atom = [] {
        WNDCLASSW cls = {};
        cls.lpfnWndProc = &RecordingProcedure;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = TEXT("NorbeRecordingWindow");
        return RegisterClassW(&cls);
    }();
    // An EXPECT, since the ASSERT forms return without a value and do not compile in a function
    // that returns one.
    EXPECT_NE(atom, 0);
    return TEXT("NorbeRecordingWindow");
}

HWND MakeWindow(HWND parent = nullptr, UINT id = 0)
{
    // The menu argument is a child's identifier but a top-level window's menu, so an id other than
    // 0 is only for calls with a parent.
    return CreateWindowExW(0, RecordingClass(), TEXT("title"), parent ? WS_CHILD : WS_CAPTION, 0,
                           0, 20, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

class WindowsTest : public ::testing::Test {
protected:
    // Throws away what an earlier test left in the log, such as the WM_DESTROY of its last window.
    void SetUp() override { TakeSeen(); }
};

TEST_F(WindowsTest, ClassesRegisterOnceAndCreationNeedsAKnownClass)
{
    // Makes sure the name is taken even when this test runs alone, so that the registration below
    // is a duplicate.
    RecordingClass();
    WNDCLASSW again = {};
    again.lpfnWndProc = &OtherProcedure;
    again.hInstance = GetModuleHandleW(nullptr);
    again.lpszClassName = TEXT("norberecordingwindow");  // names ignore case
    SetLastError(0);
    EXPECT_EQ(RegisterClassW(&again), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    again.lpszClassName = TEXT("NorbeOtherWindow");
    const ATOM atom = RegisterClassW(&again);
    ASSERT_NE(atom, 0);
    // The atom travels in the low word of the name pointer; the 77 below shows that it led to the
    // second class.
    HWND byAtom = CreateWindowExW(0, MAKEINTRESOURCEW(atom), nullptr, 0, 0, 0, 0, 0, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(byAtom);
    EXPECT_EQ(SendMessageW(byAtom, kPing, 0, 0), 77);
    EXPECT_TRUE(DestroyWindow(byAtom));

    // A class of the program is the module's: another module cannot make its windows.
    for (LPCWSTR className : {TEXT("NoSuchClass"), TEXT("NorbeOtherWindow")}) {
        SetLastError(0);
        EXPECT_EQ(CreateWindowExW(0, className, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr,
                                  reinterpret_cast<HINSTANCE>(0x7000000), nullptr),
                  nullptr)
            << Narrow(className);
        // Windows (and this layer) say 1407; Wine says 1411, "class does not exist".
        EXPECT_TRUE(GetLastError() == ERROR_CANNOT_FIND_WND_CLASS ||
                    GetLastError() == static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST))
            << GetLastError();
    }
}

// The host window's arguments, and what goes wrong when a top-level window is given an
// identifier where the system expects a menu.
TEST_F(WindowsTest, TheHiddenStaticWindowKeepsItsTitleAndATopLevelIdIsTakenForAMenu)
{
    HWND host = CreateWindowExW(0, TEXT("STATIC"), TEXT("norbe"), WS_CAPTION, 0, 0, 20, 20,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(host);
    EXPECT_TRUE(IsWindow(host));
    WCHAR text[16] = {};
    EXPECT_EQ(GetWindowTextW(host, text, 16), 5);
    EXPECT_EQ(Narrow(text), "norbe");
    // The size counts the terminating null, so a buffer of 3 holds two characters and "norbe" is
    // cut to "no".
    EXPECT_EQ(GetWindowTextW(host, text, 3), 2);
    EXPECT_EQ(Narrow(text), "no");
    EXPECT_EQ(GetWindowLongPtrW(host, GWLP_ID), 0);
    EXPECT_EQ(SendMessageW(host, kPing, 1, 2), 0) << "a static control answers nothing";
    EXPECT_TRUE(DestroyWindow(host));
    EXPECT_FALSE(IsWindow(host));

    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, TEXT("STATIC"), TEXT("norbe"), WS_CAPTION, 0, 0, 20, 20, nullptr,
                              reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(1234)),
                              GetModuleHandleW(nullptr), nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
}

TEST_F(WindowsTest, AChildCarriesItsIdAndNeedsAParent)
{
    HWND parent = MakeWindow();
    ASSERT_TRUE(parent);
    HWND child = MakeWindow(parent, 1234);
    ASSERT_TRUE(child);
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_ID), 1234);
    // Setting returns the value it replaces, hence 1234 here and 99 only from the next read.
    EXPECT_EQ(SetWindowLongPtrW(child, GWLP_ID, 99), 1234);
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_ID), 99);

    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, RecordingClass(), nullptr, WS_CHILD, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
    EXPECT_TRUE(DestroyWindow(parent));
}

TEST_F(WindowsTest, SendMessageCallsTheCurrentProcedureBeforeItReturns)
{
    HWND window = MakeWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(SendMessageW(window, kPing, 4, 5), 40);
    std::vector<Seen> seen = TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].window, window);
    EXPECT_EQ(seen[0].wParam, 4u);
    EXPECT_EQ(seen[0].lParam, 5);

    // Kept as the system reports it, which may be a handle instead of the function's address, so
    // it is compared and restored but never called directly.
    const LONG_PTR recording = GetWindowLongPtrW(window, GWLP_WNDPROC);
    EXPECT_EQ(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OtherProcedure)),
              recording);
    EXPECT_EQ(SendMessageW(window, kPing, 4, 5), 77);
    EXPECT_TRUE(TakeSeen().empty());
    SetWindowLongPtrW(window, GWLP_WNDPROC, recording);
    EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(WindowsTest, DestructionTellsTheWindowThenItsChildrenAndLeavesNoValidHandle)
{
    HWND parent = MakeWindow();
    HWND child = MakeWindow(parent, 7);
    ASSERT_TRUE(parent && child);
    TakeSeen();
    EXPECT_TRUE(DestroyWindow(parent));
    std::vector<HWND> destroyed;
    for (const Seen& seen : TakeSeen())
        if (seen.message == WM_DESTROY) destroyed.push_back(seen.window);
    EXPECT_EQ(destroyed, (std::vector<HWND>{parent, child}));
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));

    EXPECT_FALSE(DestroyWindow(parent));  // Windows says 1400, Wine 5: neither is relied on
    SetLastError(0);
    // A call of the procedure would have answered 10, so 0 means that none took place.
    EXPECT_EQ(SendMessageW(child, kPing, 1, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // The child's identifier was 7, so 0 is the failure value and not a stored one.
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_ID), 0);
    EXPECT_FALSE(PostMessageW(child, kPing, 1, 0));
}

TEST_F(WindowsTest, PostedMessagesArriveInOrderThenTheQuitWithItsCode)
{
    HWND window = MakeWindow();
    ASSERT_TRUE(window);
    TakeSeen();
    EXPECT_TRUE(PostMessageW(window, kPing, 1, 0));
    EXPECT_TRUE(PostMessageW(nullptr, kOther, 2, 0));  // a thread message
    EXPECT_TRUE(PostMessageW(window, kOther, 3, 0));
    // The quit is reported only once the posted messages are used up, so posting it before the
    // loop starts loses none of them.
    PostQuitMessage(5);
    EXPECT_TRUE(TakeSeen().empty()) << "posting calls no procedure";

    MSG message;
    // A range filter takes the matching message first and leaves the others queued.
    ASSERT_GT(GetMessageW(&message, nullptr, kOther, kOther), 0);
    EXPECT_EQ(message.wParam, 2u);
    EXPECT_EQ(message.hwnd, nullptr);
    // A thread message has no window, so no procedure runs and the log stays without it.
    EXPECT_EQ(DispatchMessageW(&message), 0);

    std::vector<WPARAM> dispatched;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error, and either ends the loop. The quit
    // message stays in the structure for the checks below.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        dispatched.push_back(message.wParam);
    }
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 5u);
    EXPECT_EQ(dispatched, (std::vector<WPARAM>{1, 3}));
    std::vector<Seen> seen = TakeSeen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, kPing);
    EXPECT_EQ(seen[1].message, kOther);
    EXPECT_TRUE(DestroyWindow(window));
}

// A window made on another thread: sent messages run there, posted ones wake its loop, and only
// its own thread may destroy it.
TEST_F(WindowsTest, AnotherThreadsWindowHandlesItsMessagesOnThatThread)
{
    std::mutex lock;
    std::condition_variable ready;
    HWND window = nullptr;
    bool tried = false;  // the window's making is over, whatever it gave
    std::thread::id windowThread;
    int loopEnd = -1;
    std::thread owner([&] {
        // Made inside the thread because a window belongs to the thread that creates it, and its
        // messages are handled there.
        HWND made = MakeWindow();
        MSG message;
        {
            std::lock_guard<std::mutex> hold(lock);
            window = made;
            tried = true;
            windowThread = std::this_thread::get_id();
        }
        ready.notify_all();
        if (!made) return;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            DispatchMessageW(&message);
            // PostQuitMessage ends the loop of the thread that calls it, so the request to stop
            // has to arrive as a message and be answered here.
            if (message.message == kOther) PostQuitMessage(9);
        }
        DestroyWindow(made);
        loopEnd = static_cast<int>(message.wParam);
    });
    {
        std::unique_lock<std::mutex> hold(lock);
        // Waits for the attempt and not for a handle: a failed creation leaves the handle null,
        // and waiting for it would never end.
        ready.wait(hold, [&] { return tried; });
    }
    // A failed ASSERT returns from the test, and destroying a thread that is still joinable ends
    // the whole program, so it is joined first.
    if (!window) owner.join();
    ASSERT_TRUE(window);
    // The call blocks until the other thread's loop has let the procedure run, then brings back 6
    // * 10.
    EXPECT_EQ(SendMessageW(window, kPing, 6, 0), 60);
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(PostMessageW(window, kOther, 0, 0));
    // Once joined, the thread has destroyed its window and written loopEnd, so both can be checked
    // without the lock.
    owner.join();
    EXPECT_EQ(loopEnd, 9);
    EXPECT_FALSE(IsWindow(window));
    for (const Seen& seen : TakeSeen()) EXPECT_EQ(seen.thread, windowThread) << seen.message;
}

}  // namespace
