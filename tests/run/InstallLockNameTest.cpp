// The install lock's name: one per install directory, whatever the letter case of its path, and
// always a name the platform accepts for a mutex.
#include <gtest/gtest.h>

#include "ScopedHandle.h"
#include "TestFiles.h"
#include "install/InstallLock.h"

namespace {

TEST(InstallLockName, NamesOneLockPerInstallDirectory)
{
    const struct {
        LPCWSTR a;
        LPCWSTR b;
        bool same;
    } cases[] = {
        {TEXT("C:\\Program Files\\Telmaro\\"), TEXT("C:\\Program Files\\Telmaro\\"), true},
        {TEXT("C:\\Program Files\\Telmaro\\"), TEXT("c:\\PROGRAM FILES\\telmaro\\"), true},
        {TEXT("C:\\Program Files\\Telmaro\\"), TEXT("C:\\Program Files\\Telmaro2\\"), false},
        {TEXT("\\opt\\a\\"), TEXT("\\opt\\b\\"), false},
        {TEXT("\\opt\\ab\\"), TEXT("\\opt\\ba\\"), false},
        {TEXT("\\Программы\\Телмаро\\"), TEXT("\\Программы\\Телмаро\\"), true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(Narrow(row.a) + " / " + Narrow(row.b));
        EXPECT_EQ(InstallLockName(row.a) == InstallLockName(row.b), row.same);
    }
}

// A backslash in a name makes the creation fail on Windows, and the updaters would run unlocked.
TEST(InstallLockName, IsANameTheMutexCreationAccepts)
{
    const CString name = InstallLockName(TEXT("C:\\Program Files\\Telmaro\\"));
    EXPECT_EQ(name.Find(TEXT('\\')), -1) << Narrow(name);
    const CKernelHandle lock(CreateMutexW(nullptr, FALSE, name));
    EXPECT_TRUE(lock.IsValid()) << GetLastError();
}

}  // namespace
