/*
 * Sets up an old install and a staged update at the row's depth, runs the updater once, then
 * compares what it left with expectations taken before the run. That order matters: the start
 * error and the expected messages come from the state the run is about to change. The start error
 * then decides two checks, the log's last line and whether a relaunch record is awaited.
 */
#include "DeepUpdate.h"

#include <gtest/gtest.h>

#include "DeepInstall.h"

void ExpectDeepUpdate(const DepthCase& c)
{
    SCOPED_TRACE(c.row);
    DeepInstall install(c.updaterLength);
    ASSERT_EQ(install.Updater().GetLength(), c.updaterLength);
    ASSERT_TRUE(install.PutProgram(install.MainProgram(), DeepMainProgram("old")));
    ASSERT_TRUE(install.Put(install.Installed(TEXT("data.bin")), "old data"));
    ASSERT_TRUE(install.PutProgram(install.Staged(TEXT("Telmaro.exe")), DeepMainProgram("new")));
    ASSERT_TRUE(install.Put(install.Staged(TEXT("data.bin")), "new data"));
    ASSERT_TRUE(install.Put(install.Staged(TEXT("read me.txt")), "notes"));
    ASSERT_TRUE(install.PutDirectory(install.Staged(TEXT("lib\\"))));
    ASSERT_TRUE(install.Put(install.Staged(TEXT("lib\\x.dll")), "stays"));
    // Asked of the old main program, which ends at once when not relaunched.
    const DWORD startError = StartErrorOfRelaunch(install.MainProgram());
    // Built from what is staged now, so it must come before the run moves those files away.
    const std::vector<std::string> expected = install.CleanRunMessages(startError);

    const ProgramResult result = install.RunUpdater(TEXT("--Restart"));

    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(install.LogMessages(), expected);
    EXPECT_EQ(DeepMainProgramVersion(install.Read(install.MainProgram())), "new");
    EXPECT_EQ(install.Read(install.Installed(TEXT("data.bin"))), "new data");
    EXPECT_EQ(install.Read(install.Installed(TEXT("read me.txt"))), "notes");
    EXPECT_EQ(install.UpdateDirNames().size(), 2u);  // the updater and lib
    EXPECT_EQ(install.Read(install.Staged(TEXT("lib\\x.dll"))), "stays");
    // A main program that cannot start writes no record, and waiting for one would only use up the
    // half minute.
    if (startError == 0) {
        EXPECT_EQ(install.WaitForRelaunchRecord(),
                  Narrow(Quoted(install.MainProgram()) + TEXT(" --Restart")));
    }
}
