// Which call may close which handle, and what a handle that names nothing gets. The layer on
// Linux must refuse what Windows refuses, or a leak or a double close that only Windows shows
// would pass every Linux test.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "platform/system/SystemApi.h"

namespace {

TEST(Handles, ASearchIsNotClosedByCloseHandleAndGoesOn)
{
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / TEXT("a"), "a"));
    ASSERT_TRUE(WriteBytes(dir / TEXT("b"), "b"));
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(dir / TEXT("*"), &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);

    SetLastError(0);
    EXPECT_FALSE(CloseHandle(search));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    EXPECT_TRUE(FindNextFileW(search, &entry));
    EXPECT_TRUE(FindClose(search));
}

TEST(Handles, AClosedHandleIsRefusedByEveryCall)
{
    TempDir dir;
    const HANDLE file = CreateFileW(dir / TEXT("f"), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CloseHandle(file));

    SetLastError(0);
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    const HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    ASSERT_NE(mutex, nullptr);
    ASSERT_TRUE(CloseHandle(mutex));
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Handles, AMadeUpHandleIsRefused)
{
    int notAnObject = 0;
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(&notAnObject)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
