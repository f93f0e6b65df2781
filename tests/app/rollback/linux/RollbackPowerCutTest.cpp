// Power cuts while the updater of a version that crashes at once keeps the old files, moves the
// new ones in, watches and undoes, on an ext4 file system in a file (LoopFileSystem.h): at each
// point the updater is stopped where it was seen, what it did so far is committed, and the power
// is cut; the file system is mounted again (its journal replayed) and the main program starts as
// the guide has it. Each file is then whole, old or new, a main program stands, and once the start
// has resumed what was pending the old version stands whole with the new set staged again. The
// points are chosen by the run's progress (its changes in the two directories), never by time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include "DirectoryEvents.h"
#include "LoopFileSystem.h"
#include "RollbackInstall.h"
#include "TestProcess.h"
#include "platform/linux/text/Names.h"
#include "platform/system/ScopedHandle.h"
#include "tests/support/linux/LayerText.h"

namespace {

const CString kWatch = TEXT("--Restart --ConfirmWithin=600");
constexpr int kPoints = 16;

struct CCutOutcome {
    bool updaterEnded = false;
    int changes = 0;
};

class RollbackPowerCutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) GTEST_SKIP() << "power cuts need root, to mount a loop device";
        ASSERT_TRUE(m_machineLock.Take());
        const std::string root = Std(LinuxPathOf(m_scratch.Path()));
        ASSERT_TRUE(LoopFileSystem::MakePristineImage(root + "pristine.img"));
        m_fileSystem.reset(
            new LoopFileSystem(root + "pristine.img", root + "work.img", root + "mnt"));
        if (!m_fileSystem->MountFresh())
            GTEST_SKIP() << "cannot mount an ext4 image on a loop device here (no loop devices?)";
        ASSERT_TRUE(m_fileSystem->Unmount());
        const char* tmp = std::getenv("TMPDIR");
        if (tmp) m_originalTmp = tmp;
        unsetenv("DISPLAY");  // no tray: the file work is what is cut
    }

    void TearDown() override
    {
        SetEnvironment("TMPDIR", m_originalTmp.empty() ? nullptr : m_originalTmp.c_str());
        m_fileSystem.reset();
    }

    // One life of the file system: cut once at least changes changes are seen, or once the
    // updater has ended; then checked, resumed and checked again.
    CCutOutcome CutAfter(int changes)
    {
        CCutOutcome outcome;
        if (!m_fileSystem->MountFresh()) {
            ADD_FAILURE() << "mount of a fresh image failed";
            return outcome;
        }
        SetEnvironment("TMPDIR", m_fileSystem->MountPoint().c_str());
        {
            RollbackInstall install("crash");
            sync();  // the install as it was before the update: on disk
            const CString installDir = install.Sample().InstallDir();
            DirectoryEvents events(
                {Std(LinuxPathOf(installDir)), Std(LinuxPathOf(install.Sample().UpdateDir()))},
                DirectoryEvents::kChanges);
            EXPECT_TRUE(events.IsWatching());
            CString commandLine = install.UpdaterCommandLine(kWatch);
            STARTUPINFOW startup = {};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION started = {};
            if (!CreateProcessW(install.Updater(), commandLine.GetBuffer(), nullptr, nullptr, FALSE,
                                0, nullptr, nullptr, &startup, &started)) {
                ADD_FAILURE() << "the updater did not start";
                return outcome;
            }
            const CKernelHandle process(started.hProcess);
            const CKernelHandle thread(started.hThread);
            const pid_t updater = static_cast<pid_t>(started.dwProcessId);
            EXPECT_TRUE(events.Follow(updater));
            outcome.changes = events.WaitFor(changes);
            outcome.updaterEnded = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
            if (!outcome.updaterEnded) {
                kill(updater, SIGSTOP);  // held where it was seen
                EXPECT_TRUE(m_fileSystem->CommitJournal());
            }
            EXPECT_TRUE(m_fileSystem->CutPower());
            if (!outcome.updaterEnded) kill(updater, SIGKILL);
            WaitForSingleObject(process, INFINITE);
            // The main programs it started end by themselves; the unmount waits for them.
            EXPECT_TRUE(m_fileSystem->Unmount() && m_fileSystem->Mount()) << "remount failed";

            EXPECT_TRUE(install.WholeFilesOnly());
            EXPECT_TRUE(Exists(install.Sample().Installed(TEXT("Telmaro.exe"))));
            if (install.UpdatePending()) {
                EXPECT_TRUE(install.RunUpdater(kWatch).finished);
            }
            EXPECT_TRUE(install.OldStandsWithNewStaged()) << install.Record();
            EXPECT_EQ(install.UpdatePending(), 0);
            // The old version relaunched, when it was, ends by itself before the unmount.
        }
        EXPECT_TRUE(m_fileSystem->Unmount());
        return outcome;
    }

    MachineLoopLock m_machineLock;
    TempDir m_scratch;
    std::unique_ptr<LoopFileSystem> m_fileSystem;
    std::string m_originalTmp;
};

TEST_F(RollbackPowerCutTest, NothingIsLostAtAnyCut)
{
    const CCutOutcome whole = CutAfter(INT_MAX);
    ASSERT_TRUE(whole.updaterEnded);
    ASSERT_GT(whole.changes, 0);
    int cutsWhileRunning = 0;
    for (int point = 0; point < kPoints; ++point) {
        const int changes = 1 + point * whole.changes / kPoints;
        SCOPED_TRACE(changes);
        if (!CutAfter(changes).updaterEnded) ++cutsWhileRunning;
    }
    EXPECT_GT(cutsWhileRunning, 0) << "every cut came after the updater's end";
}

}  // namespace
