// The updater's hand-over steps, called in this process against other processes (the helper)
// holding the hand-over mutex. This test program sits two levels below a directory without a
// main program, so a relaunch here finds nothing to start.
#include <gtest/gtest.h>

#include <future>

#include "HandoverTesting.h"
#include "contract/HandoverNames.h"
#include "handover/Handover.h"
#include "handover/RelaunchCommand.h"

namespace {

// Whether the hand-over mutex exists: some process has it open.
bool HandoverMutexExists()
{
    // The last error alone tells a mutex that was already there from one made here, so nothing may
    // come between the two calls. A mutex made by the probe goes with its handle at return.
    const CKernelHandle probe(CreateMutexW(nullptr, FALSE, kHandoverMutexName));
    return GetLastError() == ERROR_ALREADY_EXISTS;
}

// Starts each test without the mutex and ends it with an empty slot, since the tests share both
// the name and g_hHandoverMutex. A failed assertion in SetUp skips the test body, but TearDown
// still runs.
class HandoverStepsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(HandoverMutexExists()) << "another run is handing over"; }
    void TearDown() override
    {
        ReleaseHandover();
        EXPECT_EQ(g_hHandoverMutex, nullptr);
    }
};

TEST_F(HandoverStepsTest, WithNobodyHoldingTheMutexTheWaitGoesOnAtOnceAndLeavesNothing)
{
    WaitForHandover(DeriveInstallPaths());
    EXPECT_EQ(g_hHandoverMutex, nullptr);
    EXPECT_FALSE(HandoverMutexExists());
}

TEST_F(HandoverStepsTest, TheWaitLastsUntilTheStarterEndsOrIsKilled)
{
    for (const bool killed : {false, true}) {
        CHelperHolding starter(TEXT("create-owned"), kHandoverMutexName);
        ASSERT_EQ(starter.WaitForReady(), "0");
        // The wait blocks, so it runs on a thread of its own while this one ends the helper.
        std::future<void> wait =
            std::async(std::launch::async, [] { WaitForHandover(DeriveInstallPaths()); });
        EXPECT_EQ(wait.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        if (killed)
            starter.Kill();
        else
            EXPECT_TRUE(starter.Stop());
        EXPECT_EQ(wait.wait_for(std::chrono::seconds(30)), std::future_status::ready)
            << (killed ? "killed" : "ended");
        EXPECT_EQ(g_hHandoverMutex, nullptr);
        EXPECT_FALSE(HandoverMutexExists());
    }
}

TEST_F(HandoverStepsTest, WhileAnotherProcessHasTheMutexOpenTheRelaunchStartsNothing)
{
    // The "0" below means that the helper made the mutex; it does not own it, so having it open is
    // enough to stop the relaunch.
    CHelperHolding opener(TEXT("open"), kHandoverMutexName);
    ASSERT_EQ(opener.WaitForReady(), "0");
    EXPECT_FALSE(RelaunchMainProgram(DeriveInstallPaths()));
    // A failed start returns FALSE too, but keeps the mutex in the slot; the empty slot tells the
    // two apart.
    EXPECT_EQ(g_hHandoverMutex, nullptr);
}

TEST_F(HandoverStepsTest, WhileAnotherProcessOwnsTheMutexTheRelaunchWaitsThenStartsNothing)
{
    CHelperHolding owner(TEXT("create-owned"), kHandoverMutexName);
    ASSERT_EQ(owner.WaitForReady(), "0");
    std::future<BOOL> relaunch =
        std::async(std::launch::async, [] { return RelaunchMainProgram(DeriveInstallPaths()); });
    EXPECT_EQ(relaunch.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    // The helper ends without a release, so it is the owner's end that lets the relaunch go on.
    EXPECT_TRUE(owner.Stop());
    ASSERT_EQ(relaunch.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(relaunch.get());
    EXPECT_EQ(g_hHandoverMutex, nullptr);
}

// The start fails (there is no main program), so the updater holds the mutex until its exit
// step; that step gives the ownership back, and the main program's wait ends on a release.
TEST_F(HandoverStepsTest, AfterAFailedStartTheMutexIsHeldUntilTheExitStepReleasesIt)
{
    ASSERT_FALSE(Exists(MainProgramImage(DeriveInstallPaths())));
    // Called on this thread, not through std::async as above: a mutex belongs to the thread that
    // acquired it, and only that thread can release it in the exit step below.
    EXPECT_FALSE(RelaunchMainProgram(DeriveInstallPaths()));
    ASSERT_NE(g_hHandoverMutex, nullptr);

    CHelperHolding mainProgram(TEXT("own"), kHandoverMutexName);
    Sleep(200);
    // The helper writes its ready file only after its wait, so a missing file means that it is
    // still waiting.
    EXPECT_FALSE(mainProgram.IsReady());
    ReleaseHandover();
    EXPECT_EQ(g_hHandoverMutex, nullptr);
    EXPECT_EQ(mainProgram.WaitForReady(), "0");  // WAIT_OBJECT_0: released, not abandoned
}

TEST_F(HandoverStepsTest, TheExitStepWithAnEmptySlotDoesNothing)
{
    ReleaseHandover();
    EXPECT_EQ(g_hHandoverMutex, nullptr);
    EXPECT_FALSE(HandoverMutexExists());
}

TEST(RelaunchCommand, ThePathIsQuotedWhenItHoldsABlankOrATab)
{
    // The third and fourth paths hold a real tab, from the \t in the literals; a blank and a tab
    // together still bring one pair of quotes. A quote mark alone, as in the last path, brings
    // neither quotes nor an escape.
    const struct {
        LPCWSTR path;
        LPCWSTR commandLine;
    } cases[] = {
        {TEXT("\\Apps\\Main\\Telmaro.exe"), TEXT("\\Apps\\Main\\Telmaro.exe --Restart")},
        {TEXT("\\Program Files\\Telmaro.exe"), TEXT("\"\\Program Files\\Telmaro.exe\" --Restart")},
        {TEXT("\\Apps\\Tab\there\\Telmaro.exe"),
         TEXT("\"\\Apps\\Tab\there\\Telmaro.exe\" --Restart")},
        {TEXT("\\A b\\T\tc\\Telmaro.exe"), TEXT("\"\\A b\\T\tc\\Telmaro.exe\" --Restart")},
        {TEXT("\\Apps\\\"odd\\Telmaro.exe"), TEXT("\\Apps\\\"odd\\Telmaro.exe --Restart")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RelaunchCommandLine(c.path), CString(c.commandLine)) << Narrow(c.path);
}

TEST(RelaunchCommand, NothingIsStartedWithoutAnInstallDirectory)
{
    const struct {
        LPCWSTR modulePath;
        DWORD queryResult;  // 0: the module path query failed
        // The file name and its directory come off, and the program's name goes on what is left:
        // \Apps\Main\Upd\norbe.exe gives \Apps\Main\Telmaro.exe. \norbe.exe has no directory to
        // take off, so the image is empty.
        LPCWSTR image;
    } cases[] = {
        {TEXT("\\Apps\\Main\\Upd\\norbe.exe"), 1, TEXT("\\Apps\\Main\\Telmaro.exe")},
        {TEXT("\\Upd\\norbe.exe"), 1, TEXT("\\Telmaro.exe")},
        {TEXT("\\norbe.exe"), 1, TEXT("")},
        {TEXT("norbe.exe"), 1, TEXT("")},
        {TEXT(""), 0, TEXT("")},
    };
    for (const auto& c : cases) {
        // Zero-filled, because the loop below copies no terminator.
        WCHAR buffer[MAX_PATH] = {};
        const int length = WideLength(c.modulePath);
        for (int i = 0; i < length; ++i)
            buffer[i] = c.modulePath[i];
        // A nonzero queryResult only marks success; what is passed is the length without the
        // terminator, as GetModuleFileNameW returns it: 10 for \norbe.exe.
        const DWORD result = c.queryResult ? static_cast<DWORD>(length) : 0;
        EXPECT_EQ(MainProgramImage(InstallPathsFromModuleQuery(buffer, MAX_PATH, result)),
                  CString(c.image))
            << Narrow(c.modulePath);
    }
}

}  // namespace
