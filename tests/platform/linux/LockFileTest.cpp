// The lock files of named mutexes under odd modes: whatever a umask or a hand left on one, its
// owner can always open it again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "LinuxScratch.h"
#include "platform/system/ScopedHandle.h"

namespace {

const WCHAR kName[] = u"norbe-test-lock-file";

// The mutexes of each test live in a scratch directory of its own, private as they must be.
class LockFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_dir.Path().empty());
        ASSERT_EQ(chmod(m_dir.Path().c_str(), 0700), 0);
        const char* saved = std::getenv("XDG_RUNTIME_DIR");
        m_hadSaved = saved != nullptr;
        if (saved) m_saved = saved;
        setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
    }
    void TearDown() override
    {
        if (m_hadSaved)
            setenv("XDG_RUNTIME_DIR", m_saved.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    std::string LockFile() const { return m_dir / "norbe-test-lock-file.mutex"; }

    ScratchDir m_dir{DiskRoot()};
    std::string m_saved;
    bool m_hadSaved = false;
};

// The next opener comes without root's rights, as the main program and later updaters do.
DWORD CreateAsAnyone()
{
    WithoutFileOverrides asAnyone;
    SetLastError(12345);
    const CKernelHandle mutex(CreateMutexW(nullptr, FALSE, kName));
    return mutex.IsValid() ? GetLastError() : ~GetLastError();
}

TEST_F(LockFileTest, ALockFileMadeUnderAUmaskThatTakesTheOwnersBitsIsStillTheOwners)
{
    const mode_t previous = umask(0277);
    {
        const CKernelHandle mutex(CreateMutexW(nullptr, TRUE, kName));
        umask(previous);
        ASSERT_TRUE(mutex.IsValid());
    }
    EXPECT_EQ(LinuxModeOf(LockFile()) & 0777, 0600u);
    EXPECT_EQ(CreateAsAnyone(), 0u) << "a later opener";
}

TEST_F(LockFileTest, ALockFileFoundWithoutItsOwnersAccessIsMended)
{
    for (const mode_t found : {0400, 0200, 0000, 0640}) {
        { const CKernelHandle mutex(CreateMutexW(nullptr, FALSE, kName)); }
        ASSERT_EQ(chmod(LockFile().c_str(), found), 0);
        EXPECT_EQ(CreateAsAnyone(), 0u) << std::oct << found;
        EXPECT_EQ(LinuxModeOf(LockFile()) & 0600, 0600u) << std::oct << found;
    }
}

// Only root could have put another user's file there; it is no mutex of ours, and no sign that
// some process holds one.
TEST_F(LockFileTest, AnotherUsersLockFileIsRefusedAsAnUnusablePlace)
{
    ASSERT_TRUE(WriteLinuxFile(LockFile(), "", 0400));
    ASSERT_EQ(chown(LockFile().c_str(), 12345, 12345), 0);
    EXPECT_EQ(CreateAsAnyone(), ~DWORD{ERROR_BAD_ENVIRONMENT});
    EXPECT_EQ(LinuxModeOf(LockFile()) & 0777, 0400u);
}

}  // namespace
