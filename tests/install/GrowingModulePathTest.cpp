// The module path query's buffer grows until the path fits: a module of this test's own making
// stands in for the system's (it links in place of install/ModulePathQuery.cpp) and answers as
// Windows does, a path that does not fit cut short and reported with the buffer's whole size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "install/InstallPaths.h"
#include "install/ModulePathQuery.h"

namespace {

// What the stand-in module answers.
struct Module {
    CString path;
    bool xpStyle = false;      // a path cut short has no terminator, and the last error stays
    DWORD failingCall = 0;     // the call (counted from 1) that fails with 0; none when 0
    std::vector<DWORD> sizes;  // of the buffers asked with, in order
};

Module g_module;

}  // namespace

DWORD QueryModulePath(LPWSTR buffer, DWORD size)
{
    g_module.sizes.push_back(size);
    if (g_module.sizes.size() == g_module.failingCall) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    const DWORD length = static_cast<DWORD>(g_module.path.GetLength());
    if (length < size) {
        for (DWORD i = 0; i <= length; ++i)
            buffer[i] = g_module.path.GetString()[i];
        return length;
    }
    const DWORD copied = g_module.xpStyle ? size : size - 1;
    for (DWORD i = 0; i < copied; ++i)
        buffer[i] = g_module.path.GetAt(static_cast<int>(i));
    if (!g_module.xpStyle) {
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
    }
    return size;
}

namespace {

// C:\ddd...\ddd...\upd\norbe.exe, exactly length units long (length at least 17).
CString ModulePathOf(int length)
{
    const CString tail = TEXT("upd\\norbe.exe");
    CString path = TEXT("C:\\");
    while (path.GetLength() + tail.GetLength() < length) {
        const int left = length - path.GetLength() - tail.GetLength();
        int name = left - 1 < 100 ? left - 1 : 100;
        if (left - (name + 1) == 1) --name;
        for (int i = 0; i < name; ++i)
            path += WCHAR('d');
        path += TEXT("\\");
    }
    return path + tail;
}

// Equal texts; when not, their lengths and last units, which tell long paths apart readably.
::testing::AssertionResult SamePath(const CString& actual, const CString& expected)
{
    if (actual == expected) return ::testing::AssertionSuccess();
    const auto account = [](const CString& path) {
        const int tail = path.GetLength() < 40 ? path.GetLength() : 40;
        return std::to_string(path.GetLength()) + " units, ending \"" +
               Narrow(path.Mid(path.GetLength() - tail)) + "\"";
    };
    return ::testing::AssertionFailure()
           << account(actual) << " where " << account(expected) << " were expected";
}

struct GrowthCase {
    const char* row;
    int length;                // of the module's path
    bool xpStyle;              // as in Module
    DWORD failingCall;         // as in Module
    std::vector<DWORD> sizes;  // expected of the buffers asked with
    bool known;                // whether the paths come out (else they are all empty)
};

const std::vector<DWORD> kAllSizes = {260, 520, 1040, 2080, 4160, 8320, 16640, 32767};

TEST(GrowingModulePath, TheBufferDoublesFromMaxPathUpToTheLongestPathWindowsHas)
{
    const GrowthCase cases[] = {
        {"fits the first buffer", 259, false, 0, {260}, true},
        {"a unit too long for it", 260, false, 0, {260, 520}, true},
        {"600 units", 600, false, 0, {260, 520, 1040}, true},
        {"600 units, cut short as XP does it", 600, true, 0, {260, 520, 1040}, true},
        {"just fits the second", 519, false, 0, {260, 520}, true},
        {"the longest path Windows has", 32766, false, 0, kAllSizes, true},
        {"longer than any path: unknown", 32767, false, 0, kAllSizes, false},
        {"longer than any, cut short as XP does it", 40000, true, 0, kAllSizes, false},
        {"a query that fails on the way: unknown", 600, false, 2, {260, 520}, false},
        {"a query that fails at once: unknown", 100, false, 1, {260}, false},
    };
    for (const GrowthCase& c : cases) {
        SCOPED_TRACE(c.row);
        g_module = Module();
        g_module.path = ModulePathOf(c.length);
        ASSERT_EQ(g_module.path.GetLength(), c.length);
        g_module.xpStyle = c.xpStyle;
        g_module.failingCall = c.failingCall;

        const CInstallPaths paths = DeriveInstallPaths();

        EXPECT_EQ(g_module.sizes, c.sizes);
        const CString& path = g_module.path;
        const CString install = path.Left(path.GetLength() - 13);  // without "upd\norbe.exe"
        const CString none;
        EXPECT_TRUE(SamePath(paths.updateDirectory, c.known ? install + TEXT("upd\\") : none));
        EXPECT_TRUE(SamePath(paths.ownFileName, c.known ? CString(TEXT("norbe.exe")) : none));
        EXPECT_TRUE(SamePath(paths.installDirectory, c.known ? install : none));
        EXPECT_TRUE(
            SamePath(paths.mainExecutablePath, c.known ? install + TEXT("Telmaro.exe") : none));
        EXPECT_TRUE(SamePath(paths.logPath, c.known ? install + TEXT("update_telmaro.log") : none));
    }
}

}  // namespace
