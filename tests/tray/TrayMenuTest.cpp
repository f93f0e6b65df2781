// The icon's double-click handler with resources that hold menu 140: its first pop-up's first
// item is command 32771, which must reach the callback window before the handler returns.
#include <gtest/gtest.h>

#include <vector>

#include "platform/classlib/AfxWnd.h"
#include "tray/TrayIcon.h"

namespace {

// A recording window procedure takes the place of the program's own callback window: it keeps the
// parameters of WM_COMMAND messages in a global vector, which the tests compare with the handler's
// return value. The fixture makes a new window before a test and then empties the vector, so the
// counts start from zero. Because the vector is read straight after the handler returns, a command
// that was merely posted would not be in it.
const UINT kIconId = 456;
const UINT kFirstCommand = 32771;

struct Command {
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Command> g_commands;

LRESULT CALLBACK CommandRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) g_commands.push_back({wParam, lParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

class TrayMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The static local registers the class once per process; a second RegisterClassW under the
        // same name would return 0 and fail the assertion below.
        static const ATOM registered = [] {
            WNDCLASSW cls = {};
            cls.lpfnWndProc = &CommandRecorder;
            cls.hInstance = GetModuleHandleW(nullptr);
            cls.lpszClassName = TEXT("NorbeCommandRecorder");
            return RegisterClassW(&cls);
        }();
        ASSERT_NE(registered, 0);
        const RECT rect = {0, 0, 20, 20};
        ASSERT_TRUE(m_window.CreateEx(0, TEXT("NorbeCommandRecorder"), TEXT("target"), WS_CAPTION,
                                      rect, nullptr, 1234));
        g_commands.clear();
    }

    CWnd m_window;
};

TEST_F(TrayMenuTest, ADoubleClickOnTheIconSendsTheFirstCommandOfTheFirstPopUp)
{
    CTrayIcon icon(kIconId);
    icon.SetCallbackTarget(&m_window, WM_USER + 700);
    EXPECT_EQ(icon.HandleIconEvent(kIconId, WM_LBUTTONDBLCLK), 1);
    ASSERT_EQ(g_commands.size(), 1u) << "the command is handled before the handler returns";
    // A menu command has 0 in the high word of wParam and in lParam, so comparing them whole also
    // rules out a control's notification.
    EXPECT_EQ(g_commands[0].wParam, kFirstCommand);
    EXPECT_EQ(g_commands[0].lParam, 0);

    // Each double-click loads the menu afresh and sends again.
    EXPECT_EQ(icon.HandleIconEvent(kIconId, WM_LBUTTONDBLCLK), 1);
    EXPECT_EQ(g_commands.size(), 2u);
}

TEST_F(TrayMenuTest, OtherEventsAndOtherIconsSendNothing)
{
    CTrayIcon icon(kIconId);
    icon.SetCallbackTarget(&m_window, WM_USER + 700);
    // Two rows change the event and two change the icon, so either mismatch alone must be enough
    // for a 0.
    const struct {
        WPARAM iconId;
        LPARAM event;
    } rows[] = {{kIconId, WM_LBUTTONUP},     {kIconId, WM_LBUTTONDOWN},
                {kIconId + 1, WM_LBUTTONDBLCLK}, {0, WM_LBUTTONDBLCLK}};
    for (const auto& row : rows) {
        EXPECT_EQ(icon.HandleIconEvent(row.iconId, row.event), 0)
            << "icon " << row.iconId << ", event " << row.event;
    }
    EXPECT_TRUE(g_commands.empty());
}

}  // namespace
