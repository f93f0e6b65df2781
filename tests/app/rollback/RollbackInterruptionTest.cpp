// The watching updater killed, then the main program started as the integration guide has it:
// when an update is pending it hands over again. Nothing is lost, and the install holds one
// whole version with its main program at every step.
#include <gtest/gtest.h>

#include "BackgroundProgram.h"
#include "RollbackInstall.h"

namespace {

// A window far longer than any case takes: the kill always comes within it.
const CString kLongWatch = TEXT("--Restart --ConfirmWithin=600");

// The start of a main program that is not started by the updater: resume what is pending.
void ResumeAsTheMainProgramWould(RollbackInstall& install)
{
    if (install.UpdatePending()) {
        EXPECT_TRUE(install.RunUpdater(TEXT("--Restart")).finished);
    }
}

struct CLaterVersion {
    const char* behaviour;
    bool stands;
};

// Killed while watching a version that runs: not proven bad, so the later run watches it
// afresh, and this time it confirms, or it crashes.
TEST(RollbackInterruptionTest, AWatchKilledResumesAtTheNextStart)
{
    for (const CLaterVersion later :
         {CLaterVersion{"confirm", true}, CLaterVersion{"crash", false}}) {
        SCOPED_TRACE(later.behaviour);
        RollbackInstall install("linger");
        BackgroundProgram updater(install.Sample().Updater(),
                                  install.UpdaterCommandLine(kLongWatch));
        ASSERT_TRUE(updater.Started());
        ASSERT_TRUE(install.WaitForRecordLine("linger started restart=1")) << install.Record();
        updater.Wait(0);  // killed
        EXPECT_TRUE(install.NewIsInstalled());
        EXPECT_EQ(install.UpdatePending(), 1);
        ASSERT_TRUE(install.StopLingering()) << install.Record();

        install.ChangeNewBehaviour(later.behaviour);
        ResumeAsTheMainProgramWould(install);
        if (later.stands) {
            EXPECT_TRUE(install.StandsConfirmed());
        } else {
            EXPECT_TRUE(install.WasUndone());
        }
        EXPECT_EQ(install.UpdatePending(), 0);
    }
}

// Killed as the crashed version's end starts the undo: before it, half-way or after it,
// wherever the kill lands; the next start finishes what was left. (Whether the old main program
// was relaunched depends on where the kill landed: a kill after the undo and before the relaunch
// leaves the old version installed and not running, as any killed update leaves its program.)
TEST(RollbackInterruptionTest, AnUndoKilledIsFinishedAtTheNextStart)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        RollbackInstall install("crash");
        BackgroundProgram updater(install.Sample().Updater(),
                                  install.UpdaterCommandLine(kLongWatch));
        ASSERT_TRUE(updater.Started());
        ASSERT_TRUE(install.WaitForRecordLine("crash started restart=1")) << install.Record();
        updater.Wait(0);  // killed, or ended already
        ResumeAsTheMainProgramWould(install);
        EXPECT_TRUE(install.OldStandsWithNewStaged()) << install.Record();
        EXPECT_EQ(install.UpdatePending(), 0);
    }
}

}  // namespace
