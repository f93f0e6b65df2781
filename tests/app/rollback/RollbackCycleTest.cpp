// Whole updates that the new main program is to confirm: the built updater on a sample install
// of a real main program on the hand-over library, which confirms, crashes at once or runs on.
// No case depends on how long anything takes: each waits for the updater's end or for a step of
// the main programs' record, and only a version that runs until told is given a short window.
#include <gtest/gtest.h>

#include "BackgroundProgram.h"
#include "NativePath.h"
#include "RollbackInstall.h"
#include "norbe/handover.h"

namespace {

// A window far longer than any start takes, however loaded the machine: a version that confirms
// or ends is never still running at its end, and the watch ends as soon as it does.
const CString kWatchedRun = TEXT("--Restart --ConfirmWithin=600");
// A short one, for a version that runs on until told: it outlives the window whatever the load.
const CString kShortWatch = TEXT("--Restart --ConfirmWithin=2");

std::string RollbackLine(int exitCode)
{
    CString message;
    message.Format(TEXT(" : Откат обновления, код завершения %d"), exitCode);
    return Ansi(message);
}

TEST(RollbackCycleTest, AVersionThatConfirmsStandsAndNothingOfTheOldIsKept)
{
    RollbackInstall install("confirm");
    const ProgramResult run = install.RunUpdater(kWatchedRun);
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(install.StandsConfirmed());
    EXPECT_EQ(install.UpdatePending(), 0);
    EXPECT_EQ(install.Sample().Log().find(RollbackLine(0).substr(0, 10)), std::string::npos);
}

TEST(RollbackCycleTest, AVersionThatCrashesAtOnceIsUndoneAndTheOldOneRunsAgain)
{
    RollbackInstall install("crash");
    ASSERT_TRUE(install.RunUpdater(kWatchedRun).finished);
    // The old main program is relaunched as after an update, and goes on once the updater ends.
    ASSERT_TRUE(
        install.WaitForRecord("crash started restart=1\nold started restart=1\nold ended\n"))
        << install.Record();
    EXPECT_TRUE(install.OldStandsWithNewStaged());
    EXPECT_NE(install.Sample().Log().find(RollbackLine(3)), std::string::npos)
        << install.Sample().Log();
    // The set that was rolled back waits for an explicit hand-over, not for the resume at start.
    EXPECT_EQ(install.UpdatePending(), 0);
    EXPECT_EQ(norbe_last_error(), 0);
}

TEST(RollbackCycleTest, AVersionStillRunningAtTheWindowsEndStands)
{
    RollbackInstall install("linger");
    ASSERT_TRUE(install.RunUpdater(kShortWatch).finished);
    EXPECT_TRUE(install.NewStands());
    EXPECT_FALSE(install.KeepFolderExists());
    EXPECT_TRUE(install.StopLingering()) << install.Record();
    EXPECT_EQ(install.Record(), "linger started restart=1\nlinger ended\n");
}

// A new version that stages its next update and hands over has run well enough: its update
// stands, and the next one is applied once the watch has ended.
TEST(RollbackCycleTest, AVersionThatHandsOverItsNextUpdateStands)
{
    RollbackInstall install("stage-next");
    ASSERT_TRUE(install.RunUpdater(kWatchedRun).finished);
    const std::string expected =
        "stage-next started restart=1\n"
        "stage-next staged-next result=1 error=0\n"
        "stage-next ended\n"
        "stage-next started restart=1\n"
        "stage-next ended\n";
    EXPECT_TRUE(install.WaitForRecord(expected)) << install.Record();
    EXPECT_TRUE(install.NewIsInstalled());
    EXPECT_EQ(ReadBytes(install.Sample().Installed(TEXT("next.txt"))), "next");
    EXPECT_FALSE(install.KeepFolderExists());
    EXPECT_EQ(install.Sample().Log().find(RollbackLine(0).substr(0, 10)), std::string::npos);
}

// Old files that nobody may write are kept and given back as they are, and go with the rest
// once the update stands.
TEST(RollbackCycleTest, ReadOnlyOldFilesAreKeptAndGoOrComeBack)
{
    for (const char* behaviour : {"confirm", "crash"}) {
        SCOPED_TRACE(behaviour);
        RollbackInstall install(behaviour);
        const CString data = install.Sample().Installed(TEXT("data.bin"));
        ASSERT_TRUE(SetFileAttributesW(data, FILE_ATTRIBUTE_READONLY));
        ASSERT_TRUE(install.RunUpdater(kWatchedRun).finished);
        if (std::string(behaviour) == "confirm") {
            EXPECT_TRUE(install.StandsConfirmed());
        } else {
            EXPECT_TRUE(install.WasUndone());
            EXPECT_TRUE(GetFileAttributesW(data) & FILE_ATTRIBUTE_READONLY);
            SetFileAttributesW(data, FILE_ATTRIBUTE_NORMAL);  // for the sample's removal
        }
    }
}

// The main program hands over through the library; the cycle ends with the old version's
// relaunch, which the record shows once the updater has ended.
TEST(RollbackCycleTest, TheLibrarysHandOverAsksForTheWatch)
{
    RollbackInstall install("crash");
    const CString oldProgram = install.Sample().Installed(TEXT("Telmaro.exe"));
    BackgroundProgram handingOver(oldProgram, WCHAR('"') + oldProgram + TEXT("\" --hand-over=600"));
    ASSERT_TRUE(handingOver.Started());
    EXPECT_TRUE(handingOver.Wait().finished);
    EXPECT_TRUE(
        install.WaitForRecord("old started restart=0\nold handed-over result=1 error=0\nold ended\n"
                              "crash started restart=1\nold started restart=1\nold ended\n"))
        << install.Record();
    EXPECT_TRUE(install.OldStandsWithNewStaged());
}

TEST(RollbackCycleTest, ARolledBackSetIsAppliedAgainOnAnExplicitHandOver)
{
    RollbackInstall install("crash");
    ASSERT_TRUE(install.RunUpdater(kWatchedRun).finished);
    ASSERT_TRUE(install.WasUndone());
    // A plain hand-over: nobody confirms, so the crashing version stands.
    ASSERT_TRUE(install.RunUpdater(TEXT("--Restart")).finished);
    EXPECT_TRUE(install.NewStands());
    EXPECT_FALSE(install.KeepFolderExists());
    EXPECT_EQ(install.UpdatePending(), 0);
}

// The updater's switch: a window of 1 to 86400 seconds asks for the watch; any other spelling
// is an update that nobody confirms, so a crashing version then stands. (No short window in
// range here: a crash has to come within it, and a loaded machine may start a program slowly.)
TEST(RollbackCycleTest, OnlyAWindowInRangeAsksForTheWatch)
{
    const struct {
        LPCWSTR arguments;
        bool watched;
    } cases[] = {
        {TEXT("--Restart --ConfirmWithin=86400"), true},
        {TEXT("--Restart --ConfirmWithin=0"), false},
        {TEXT("--Restart --ConfirmWithin=86401"), false},
        {TEXT("--Restart --ConfirmWithin=9999999"), false},
        {TEXT("--Restart --ConfirmWithin="), false},
        {TEXT("--Restart --ConfirmWithin=soon"), false},
        {TEXT("--Restart"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.arguments));
        RollbackInstall install("crash");
        ASSERT_TRUE(install.RunUpdater(c.arguments).finished);
        if (c.watched) {
            EXPECT_TRUE(install.WasUndone());
        } else {
            EXPECT_TRUE(install.WaitForRecordLine("crash started restart=1")) << install.Record();
            EXPECT_TRUE(install.NewStands());
            EXPECT_FALSE(install.KeepFolderExists());
        }
    }
}

TEST(RollbackCycleTest, AWindowOutOfRangeStartsNothing)
{
    RollbackInstall install("confirm");
    const std::string updater = NativePathOf(install.Sample().Updater());
    for (const unsigned seconds : {0u, 86401u}) {
        EXPECT_EQ(norbe_hand_over_with_rollback(updater.c_str(), seconds), 0) << seconds;
        EXPECT_NE(norbe_last_error(), 0) << seconds;
    }
    EXPECT_EQ(install.Record(), "");
    EXPECT_EQ(install.UpdatePending(), 1);
}

TEST(RollbackCycleTest, WithoutAWatchTheConfirmationFindsNothing)
{
    EXPECT_EQ(norbe_confirm_update(), 0);
    EXPECT_EQ(norbe_last_error(), 0);
}

}  // namespace
