// Linked into the test programs that make windows. Wine makes no window without an X display
// (the Linux layer needs none): there every test of the program is skipped at once, with the
// reason, instead of failing one by one or waiting for a window that never comes.
#include <gtest/gtest.h>

#include "platform/classlib/AfxWnd.h"

namespace {

class WindowsNeedADisplay : public ::testing::Environment {
public:
    void SetUp() override
    {
        HWND probe = CreateWindowExW(0, TEXT("STATIC"), TEXT("probe"), WS_CAPTION, 0, 0, 20, 20,
                                     nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!probe)
            GTEST_SKIP() << "no window can be made here (error " << GetLastError()
                         << "): under Wine, windows need an X display; set DISPLAY";
        DestroyWindow(probe);
    }
};

const auto* const g_registered = ::testing::AddGlobalTestEnvironment(new WindowsNeedADisplay);

}  // namespace
