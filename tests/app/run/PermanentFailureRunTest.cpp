// A failure that waiting cannot mend fails its file's move with the system's code, and the run
// goes on with the other files.
#include <gtest/gtest.h>

#include "ExpectedLog.h"
#include "FaultTesting.h"

namespace {

TEST(PermanentFailure, ADirectoryInTheWayFailsItsMoveAndTheOthersArePromoted)
{
    const struct {
        const char* what;
        bool withContents;
    } cases[] = {
        {"an empty directory", false},
        {"a directory with a file in it", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        FaultInstall sample;
        sample.InstallMainProgram("old");
        MakeDirectory(sample.Installed(TEXT("blocked.dat")));
        if (row.withContents) WriteBytes(sample.Installed(TEXT("blocked.dat\\inner.txt")), "inner");
        sample.StageMainProgram("new");
        WriteBytes(sample.Staged(TEXT("blocked.dat")), "new blocked");
        WriteBytes(sample.Staged(TEXT("free.dat")), "new free");
        // Built before the run, which moves free.dat and the main program out of the update
        // directory.
        const std::vector<CString> expected =
            ExpectedLog(sample, {{TEXT("blocked.dat"), ERROR_ACCESS_DENIED}});

        sample.RunUpdate();

        EXPECT_TRUE(sample.LogIsExactly(expected));
        EXPECT_TRUE(IsDirectory(sample.Installed(TEXT("blocked.dat"))));
        // The inner file must survive too: a directory deleted and made again under the same name
        // would pass the check above but lose its contents.
        if (row.withContents) {
            EXPECT_EQ(ReadBytes(sample.Installed(TEXT("blocked.dat\\inner.txt"))), "inner");
        }
        // A failed move leaves its source where it was, so the new contents are not lost and
        // remain staged after the run.
        EXPECT_EQ(ReadBytes(sample.Staged(TEXT("blocked.dat"))), "new blocked");
        EXPECT_EQ(ReadBytes(sample.Installed(TEXT("free.dat"))), "new free");
        // Together with free.dat this shows that one failed move stops neither the main program's
        // replacement nor the other files.
        EXPECT_EQ(MainProgramVersion(sample.Installed(TEXT("Telmaro.exe"))), "new");
    }
}

}  // namespace
