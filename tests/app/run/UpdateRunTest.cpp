// The built updater on sample installs: its switches and a whole update.
#include <gtest/gtest.h>

#include "SampleInstall.h"

namespace {

// An install with an old main program and one new file, to see whether a run touched anything.
struct Untouched {
    // Keeps only a reference, so the install must outlive this object. No log is written here,
    // which lets StillSo take any log found later as the run's work.
    explicit Untouched(SampleInstall& install) : sample(install)
    {
        WriteBytes(sample.Installed(TEXT("Telmaro.exe")), "old main program");
        WriteBytes(sample.Staged(TEXT("data.bin")), "new data");
    }
    bool StillSo() const
    {
        // data.bin is checked on both sides: still staged rules out a move, and absent from the
        // install directory rules out a copy.
        return ReadBytes(sample.Installed(TEXT("Telmaro.exe"))) == "old main program" &&
               ReadBytes(sample.Staged(TEXT("data.bin"))) == "new data" &&
               !Exists(sample.Installed(TEXT("data.bin"))) && !Exists(sample.LogPath());
    }
    SampleInstall& sample;
};

TEST(UpdateRun, TestMeAnywhereInTheCommandLineEndsTheRunAtOnce)
{
    // The switch is found as a substring, not as a whole argument: "x--TestMex" has letters on
    // both sides of it, and the last entry runs straight into another switch. The third shows that
    // it also wins when it comes second.
    const LPCWSTR commandLines[] = {TEXT("--TestMe"), TEXT("x--TestMex"),
                                    TEXT("--Restart --TestMe"), TEXT("--TestMe--Restart")};
    for (LPCWSTR arguments : commandLines) {
        SampleInstall sample;
        Untouched untouched(sample);
        const ProgramResult result = sample.Run(arguments);
        ASSERT_TRUE(result.finished) << Narrow(arguments);
        EXPECT_EQ(result.exitCode, 0u) << Narrow(arguments);
        EXPECT_TRUE(untouched.StillSo()) << Narrow(arguments);
        // The two names are the updater and data.bin; StillSo would not notice an extra file left
        // here.
        EXPECT_EQ(ListNames(sample.UpdateDir()).size(), 2u) << Narrow(arguments);
    }
}

TEST(UpdateRun, TheSwitchInAnotherLetterCaseIsNotTheSwitch)
{
    SampleInstall sample;
    Untouched untouched(sample);
    const ProgramResult result = sample.Run(TEXT("--testme"));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0u);
    // Any single change makes StillSo false, so the next check pins down which one is meant: the
    // staged file was promoted as in an ordinary run.
    EXPECT_FALSE(untouched.StillSo());
    EXPECT_EQ(ReadBytes(sample.Installed(TEXT("data.bin"))), "new data");
}

TEST(UpdateRun, AWholeUpdateReplacesTheInstalledFilesAndLogsEachStep)
{
    // Both command lines must give the same files, log and exit code.
    const LPCWSTR commandLines[] = {TEXT(""), TEXT("--Restart")};
    for (LPCWSTR arguments : commandLines) {
        SCOPED_TRACE(Narrow(arguments));
        SampleInstall sample;
        WriteBytes(sample.Installed(TEXT("Telmaro.exe")), "old main program");
        WriteBytes(sample.Installed(TEXT("data.bin")), "old data");
        WriteBytes(sample.Installed(TEXT("update_telmaro.log")), "a log of an earlier run\r\n");
        WriteBytes(sample.Staged(TEXT("Telmaro.exe")), "new main program");
        WriteBytes(sample.Staged(TEXT("data.bin")), "new data");
        WriteBytes(sample.Staged(TEXT("read me.txt")), "notes");
        WriteBytes(sample.Staged(TEXT("Справка.chm")), "help");
        MakeDirectory(sample.Staged(TEXT("plugins")));
        WriteBytes(sample.Staged(TEXT("plugins\\inner.dll")), "stays");
        // Taken while the new files are still staged, since the run empties the update directory
        // of them.
        const std::vector<CString> expected = sample.CleanRunMessages();

        const ProgramResult result = sample.Run(arguments);

        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 0u);
        // The new main program is plain text that cannot be started, so this uses LogIs, which
        // tolerates a last line about a failed relaunch.
        EXPECT_TRUE(sample.LogIs(expected));
        EXPECT_EQ(ReadBytes(sample.Installed(TEXT("Telmaro.exe"))), "new main program");
        EXPECT_EQ(ReadBytes(sample.Installed(TEXT("data.bin"))), "new data");
        EXPECT_EQ(ReadBytes(sample.Installed(TEXT("read me.txt"))), "notes");
        EXPECT_EQ(ReadBytes(sample.Installed(TEXT("Справка.chm"))), "help");
        EXPECT_EQ(ListNames(sample.UpdateDir()).size(), 2u);  // the updater and plugins
        EXPECT_EQ(ReadBytes(sample.Staged(TEXT("plugins\\inner.dll"))), "stays");
        // Files inside a staged subdirectory are not promoted, neither in place nor flattened into
        // the install directory.
        EXPECT_FALSE(Exists(sample.Installed(TEXT("inner.dll"))));
    }
}

}  // namespace
