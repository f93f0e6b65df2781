// A file system whose locks the updater cannot take as it asks for them (NFS emulates flock with
// byte-range locks, so an exclusive lock of a descriptor opened for reading fails with EBADF):
// the update goes on as where nobody holds a lock, every file replaced and every line logged.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "ConfinedRun.h"
#include "ExpectedLog.h"
#include "FaultTesting.h"

namespace {

TEST(HostWithoutLocks, EveryFileIsReplacedWhenNoLockCanBeTaken)
{
    const struct {
        const char* what;
        int error;
    } cases[] = {{"NFS", EBADF}, {"no lock service", ENOLCK}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        FaultInstall sample;
        sample.InstallMainProgram("old");
        WriteBytes(sample.Installed(TEXT("data.bin")), "old data");
        sample.StageMainProgram("new");
        WriteBytes(sample.Staged(TEXT("data.bin")), "new data");
        const std::vector<CString> expected = ExpectedLog(sample, {});
        Setting setting;
        setting.confinement = Confinement::RefusedCall;
        setting.refusedCall = SYS_flock;
        setting.refusedErrno = row.error;
        ChildFailure failure = {false, 0};

        const ProgramResult result = sample.RunThrough([&](const CString& updater) {
            return RunConfined(updater, setting, EnvironmentWith(""), failure);
        });

        ASSERT_TRUE(result.finished) << failure.error;
        EXPECT_TRUE(sample.LogIsExactly(expected));
        EXPECT_EQ(MainProgramVersion(sample.Installed(TEXT("Telmaro.exe"))), "new");
        EXPECT_EQ(ReadBytes(sample.Installed(TEXT("data.bin"))), "new data");
        EXPECT_EQ(ListNames(sample.UpdateDir()).size(), 1u) << "only the updater stays";
    }
}

}  // namespace
