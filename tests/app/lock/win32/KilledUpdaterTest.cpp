// A killed updater takes its lock file with it: the system closes the handles of a process that
// ends, and the file is deleted on close. The next updater goes on at once and finishes the
// update, leaving nothing behind.
#include <gtest/gtest.h>

#include "TestProcess.h"
#include "TogetherRuns.h"
#include "platform/system/ScopedHandle.h"

namespace {

TEST(KilledUpdater, LeavesNoLockFile)
{
    const LargeUpdate update;
    const SampleInstall& install = update.Install();
    const CString lockFile = install.Installed(TEXT(".norbe-lock"));
    // A staged file that shares nothing keeps the updater at its move, lock in hand, until it
    // gives the file up after seconds of retries.
    CFileHandle held(CreateFileW(install.Staged(LargeUpdate::NameOf(500)), GENERIC_READ, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held.IsValid()) << GetLastError();

    CString commandLine = UpdaterAt(install.Updater()).commandLine;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    ASSERT_TRUE(CreateProcessW(install.Updater(), commandLine.GetBuffer(), nullptr, nullptr, FALSE,
                               0, nullptr, nullptr, &startup, &started));
    const CKernelHandle updater(started.hProcess);
    const CKernelHandle thread(started.hThread);
    while (!Exists(lockFile) && WaitForSingleObject(updater, 1) == WAIT_TIMEOUT) {
    }
    ASSERT_TRUE(Exists(lockFile)) << "the updater ended without being seen at its lock";
    ASSERT_TRUE(TerminateProcess(updater, 1));
    ASSERT_EQ(WaitForSingleObject(updater, 30000), WAIT_OBJECT_0);
    EXPECT_FALSE(Exists(lockFile));

    held.Reset();
    const ProgramResult next = RunProgram(install.Updater(), commandLine);
    EXPECT_TRUE(next.finished);
    EXPECT_TRUE(update.FilesAreDone());
}

}  // namespace
