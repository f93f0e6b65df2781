// Files held for a moment by another program while the update runs: the run waits for them
// and completes as if they had been free.
#include <gtest/gtest.h>

#include "ExpectedLog.h"
#include "FaultTesting.h"

namespace {

// Long enough that the run meets the hold; the run's own budget for waiting is far longer.
const DWORD kHoldMilliseconds = 2000;

// On Windows each of these holds refuses the run's first attempt. On Linux a rename passes the
// layer's share locks by, so there only the log's open meets its holder.
TEST(HeldFile, AFileHeldForAMomentIsReplacedOnceLetGo)
{
    enum class Where { Staged, Installed };
    const struct {
        const char* what;
        Where where;
        LPCWSTR name;
        LPCWSTR access;
        LPCWSTR share;
    } cases[] = {
        {"the new main program, read with read sharing", Where::Staged, TEXT("Telmaro.exe"),
         TEXT("r"), TEXT("r")},
        {"an installed file, held without sharing", Where::Installed, TEXT("data.bin"), TEXT("rw"),
         TEXT("-")},
        {"an installed file, shared for reading, writing and deletion", Where::Installed,
         TEXT("data.bin"), TEXT("r"), TEXT("rwd")},
        {"the log, held without sharing", Where::Installed, TEXT("update_telmaro.log"), TEXT("rw"),
         TEXT("-")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        FaultInstall sample;
        sample.InstallMainProgram("old");
        WriteBytes(sample.Installed(TEXT("data.bin")), "old data");
        sample.StageMainProgram("new");
        WriteBytes(sample.Staged(TEXT("data.bin")), "new data");
        WriteBytes(sample.Staged(TEXT("notes.txt")), "new notes");
        const std::vector<CString> expected = ExpectedLog(sample);
        const CString held =
            row.where == Where::Staged ? sample.Staged(row.name) : sample.Installed(row.name);

        FileHolder holder(held, row.access, row.share, kHoldMilliseconds);
        ASSERT_TRUE(holder.Holding());
        sample.RunUpdate();
        EXPECT_TRUE(holder.Wait().finished);

        EXPECT_TRUE(sample.LogIsExactly(expected));
        EXPECT_EQ(MainProgramVersion(sample.Installed(TEXT("Telmaro.exe"))), "new");
        EXPECT_EQ(ReadBytes(sample.Installed(TEXT("data.bin"))), "new data");
        EXPECT_EQ(ReadBytes(sample.Installed(TEXT("notes.txt"))), "new notes");
        EXPECT_EQ(ListNames(sample.UpdateDir()),
                  std::vector<CString>{FileNameOf(sample.Updater())});
    }
}

}  // namespace
