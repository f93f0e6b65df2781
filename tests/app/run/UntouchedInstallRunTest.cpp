// Runs with nothing to do leave the install as they found it, its log too.
#include <gtest/gtest.h>

#include <algorithm>

#include "FaultTesting.h"

namespace {

std::vector<CString> SortedNames(const CString& directory)
{
    std::vector<CString> names = ListNames(directory);
    std::sort(names.begin(), names.end(),
              [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    return names;
}

// Without a main program in either directory this is no install: the updater has no business
// with its files, however many stand there.
TEST(NotAnInstall, NothingIsTouched)
{
    const struct {
        const char* what;
        bool earlierLog;
    } cases[] = {
        {"with the log of an earlier run", true},
        {"without a log", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        FaultInstall sample;
        WriteBytes(sample.Installed(TEXT("data.bin")), "old data");
        if (row.earlierLog) WriteBytes(sample.LogPath(), "an earlier run\r\n");
        WriteBytes(sample.Staged(TEXT("data.bin")), "new data");
        const std::vector<CString> installed = SortedNames(sample.InstallDir());
        const std::vector<CString> staged = SortedNames(sample.UpdateDir());

        sample.RunUpdate();

        EXPECT_EQ(SortedNames(sample.InstallDir()), installed);
        EXPECT_EQ(SortedNames(sample.UpdateDir()), staged);
        EXPECT_EQ(ReadBytes(sample.Installed(TEXT("data.bin"))), "old data");
        EXPECT_EQ(ReadBytes(sample.Staged(TEXT("data.bin"))), "new data");
        EXPECT_EQ(sample.Log(), row.earlierLog ? "an earlier run\r\n" : "");
    }
}

TEST(NothingStaged, ThePreviousLogStaysAsItIs)
{
    FaultInstall sample;
    sample.InstallMainProgram("installed");
    WriteBytes(sample.LogPath(), "an earlier run\r\n");

    sample.RunUpdate();

    EXPECT_EQ(sample.Log(), "an earlier run\r\n");
    EXPECT_EQ(MainProgramVersion(sample.Installed(TEXT("Telmaro.exe"))), "installed");
}

}  // namespace
