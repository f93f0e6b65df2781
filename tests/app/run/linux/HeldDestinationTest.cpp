// On Linux a file that another program holds is replaced as Linux replaces it: the update does
// not wait for the holder, whatever share mode it opened with, and the holder keeps the old file.
// (Windows refuses such a replacement until the holder lets go; HeldFileRunTest.)
#include <gtest/gtest.h>

#include "ExpectedLog.h"
#include "FaultTesting.h"

namespace {

// Far longer than the run's whole budget of waiting: a run that waited for the holder would
// spend that budget and log the move's failure. The holder is ended with the test.
const DWORD kHeldForTheWholeRun = 120000;

TEST(HeldDestination, AnInstalledFileHeldByAnotherProgramIsReplacedAtOnce)
{
    const struct {
        const char* what;
        LPCWSTR name;
        LPCWSTR access;
        LPCWSTR share;
    } cases[] = {
        {"held without sharing", TEXT("data.bin"), TEXT("rw"), TEXT("-")},
        {"held for reading, sharing reading", TEXT("data.bin"), TEXT("r"), TEXT("r")},
        {"the old main program, held without sharing", TEXT("Telmaro.exe"), TEXT("r"), TEXT("-")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        FaultInstall sample;
        sample.InstallMainProgram("old");
        WriteBytes(sample.Installed(TEXT("data.bin")), "old data");
        sample.StageMainProgram("new");
        WriteBytes(sample.Staged(TEXT("data.bin")), "new data");
        const std::vector<CString> expected = ExpectedLog(sample);

        FileHolder holder(sample.Installed(row.name), row.access, row.share, kHeldForTheWholeRun);
        ASSERT_TRUE(holder.Holding());
        sample.RunUpdate();

        EXPECT_TRUE(sample.LogIsExactly(expected));
        EXPECT_EQ(MainProgramVersion(sample.Installed(TEXT("Telmaro.exe"))), "new");
        EXPECT_EQ(ReadBytes(sample.Installed(TEXT("data.bin"))), "new data");
        EXPECT_EQ(ListNames(sample.UpdateDir()),
                  std::vector<CString>{FileNameOf(sample.Updater())});
    }
}

}  // namespace
