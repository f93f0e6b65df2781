// A window outlives the thread that made it here; what is sent or posted to it afterwards must
// fail at once, since no thread is left to handle it.
#include <gtest/gtest.h>

#include <thread>

#include "platform/system/SystemApi.h"

namespace {

LRESULT CALLBACK AnsweringProcedure(HWND, UINT, WPARAM, LPARAM) { return 1; }

// The maker only creates the window: it never takes a message, so it has no queue of its own.
TEST(ThreadEnd, MessagesToTheWindowOfAnEndedThreadFailAtOnce)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &AnsweringProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = TEXT("NorbeOrphanedWindow");
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    HWND window = nullptr;
    std::thread maker([&] {
        window = CreateWindowExW(0, TEXT("NorbeOrphanedWindow"), TEXT(""), WS_CAPTION, 0, 0, 1, 1,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    });
    maker.join();
    ASSERT_TRUE(window);

    SetLastError(0);
    ASSERT_FALSE(PostMessageW(window, WM_USER, 0, 0));  // else a send would wait for ever
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
    EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 0);
}

}  // namespace
