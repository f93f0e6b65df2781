// A new main program that cannot be started: the update is done, and the log says why the
// relaunch failed.
#include <gtest/gtest.h>

#include "Executable.h"
#include "ExpectedLog.h"
#include "FaultTesting.h"

namespace {

TEST(FailedRelaunch, IsLoggedWithTheSystemsCode)
{
    const struct {
        const char* what;
        bool executable;  // Linux only: Windows goes by the name and the contents
    } cases[] = {
        {"a file that may not be started", false},
        {"a file that is no program", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        FaultInstall sample;
        WriteBytes(sample.Installed(TEXT("Telmaro.exe")), "old");
        WriteBytes(sample.Staged(TEXT("Telmaro.exe")), "no program");
        ASSERT_TRUE(SetExecutable(sample.Staged(TEXT("Telmaro.exe")), row.executable));
        std::vector<CString> expected = ExpectedLog(sample);

        sample.RunUpdate();

        ASSERT_EQ(ReadBytes(sample.Installed(TEXT("Telmaro.exe"))), "no program");
        const DWORD refusal = StartErrorOf(sample.Installed(TEXT("Telmaro.exe")));
        ASSERT_NE(refusal, 0u);
        expected.push_back(RelaunchErrorMessage(static_cast<int>(refusal)));
        EXPECT_TRUE(sample.LogIsExactly(expected));
    }
}

}  // namespace
