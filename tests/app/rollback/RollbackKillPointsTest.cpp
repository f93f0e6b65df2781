// The updater of a version that crashes at once, killed at many points of its run: while it
// keeps the old files, moves the new ones in, watches, undoes, relaunches. The points are chosen
// by the run's progress (ProgressWatch), spread over the steps of a whole run counted first, so
// no choice depends on the machine's speed. After each kill the main program starts as the guide
// has it and resumes what is pending; then the old version stands whole with the new set staged
// again, and nothing is pending.
#include <gtest/gtest.h>

#include <memory>

#include "ProgressWatch.h"
#include "RollbackInstall.h"
#include "platform/system/ScopedHandle.h"

namespace {

const CString kWatch = TEXT("--Restart --ConfirmWithin=600");
constexpr int kPoints = 24;

struct CStartedUpdater {
    PROCESS_INFORMATION info = {};
    CKernelHandle process;
    CKernelHandle thread;
};

std::unique_ptr<CStartedUpdater> StartUpdater(const RollbackInstall& install)
{
    CString commandLine = install.UpdaterCommandLine(kWatch);  // the start may write to it
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    auto started = std::make_unique<CStartedUpdater>();
    if (!CreateProcessW(install.Updater(), commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &started->info))
        return nullptr;
    started->process.Reset(started->info.hProcess);
    started->thread.Reset(started->info.hThread);
    return started;
}

// Runs a whole cycle, killed once steps steps are seen (never, for steps < 0); the steps seen.
int RunKilledAt(RollbackInstall& install, int steps)
{
    ProgressWatch watch(install.Sample().InstallDir(), install.Sample().UpdateDir());
    EXPECT_TRUE(watch.IsWatching());
    const std::unique_ptr<CStartedUpdater> updater = StartUpdater(install);
    if (!updater) return 0;
    watch.Follow(updater->info);
    const int seen = watch.WaitForSteps(steps < 0 ? 1 << 30 : steps);
    if (steps >= 0) TerminateProcess(updater->process, 1);
    WaitForSingleObject(updater->process, INFINITE);
    return seen;
}

TEST(RollbackKillPointsTest, WhereverTheUpdaterIsKilledTheNextStartEndsInTheOldVersion)
{
    int wholeRun = 0;
    {
        RollbackInstall reference("crash");
        wholeRun = RunKilledAt(reference, -1);
        ASSERT_TRUE(reference.OldStandsWithNewStaged());
    }
    ASSERT_GT(wholeRun, 0);
    for (int point = 0; point < kPoints; ++point) {
        const int steps = 1 + point * wholeRun / kPoints;
        SCOPED_TRACE(steps);
        RollbackInstall install("crash");
        RunKilledAt(install, steps);
        // Whatever the point, a main program stands in the install.
        EXPECT_TRUE(Exists(install.Sample().Installed(TEXT("Telmaro.exe"))));
        if (install.UpdatePending()) {
            EXPECT_TRUE(install.RunUpdater(kWatch).finished);
        }
        EXPECT_TRUE(install.OldStandsWithNewStaged()) << install.Record();
        EXPECT_EQ(install.UpdatePending(), 0);
    }
}

}  // namespace
