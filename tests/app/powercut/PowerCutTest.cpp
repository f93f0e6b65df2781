// Power cuts during an update on ext4, which commits renames and deletions before the data of
// files nobody flushed. At each point the file system is shut down without writing out its
// journal, so only what had been committed survives; then it is mounted again (the journal
// replayed) and checked: every file whole, old or new, in the install, or whole and new in the
// update directory; a main program, old or new, in the install; the log of whole lines; and a
// second run completes the update and leaves no name behind that is not the update's.
//
// The cuts are placed by progress, never by time: once the updater has made at least so many
// changes in the two directories (entries made, removed or renamed, files written), the counts
// spread over the changes of a whole run counted first, from the first change on (a cut before
// it would cut the staging, which nobody has flushed, not the update). There the updater is
// stopped, the journal committed (what any program's fsync does, so that the changes so far are
// on disk) and the power cut. A count past the whole run's cuts once the updater has ended, with
// no commit of the test's own: a finished update must be on disk by itself. The seed is
// printed; NORBE_POWERCUT_SEED=<seed> repeats a choice of points.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "DirectoryEvents.h"
#include "LoopFileSystem.h"
#include "ProgressTargets.h"
#include "StagedUpdate.h"
#include "TestFiles.h"
#include "TestProcess.h"
#include "platform/linux/text/Names.h"
#include "tests/support/linux/LayerText.h"

namespace {

constexpr int kPoints = 120;
// The share of the counts that lies past a whole run's changes: cuts after the updater's end.
constexpr double kAfterEndShare = 0.1;
// The cuts whose faults are shown; the rest are counted.
constexpr int kDamageShown = 5;

unsigned SeedOfRun()
{
    const char* chosen = std::getenv("NORBE_POWERCUT_SEED");
    if (chosen && *chosen) return static_cast<unsigned>(std::strtoul(chosen, nullptr, 10));
    return std::random_device()();
}

// What one life of the file system came to.
struct CutOutcome {
    std::vector<std::string> faults;
    bool updaterEnded = false;  // before the cut, by itself
    int changes = 0;            // the changes seen when the power went
};

class PowerCutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) GTEST_SKIP() << "power cuts need root, to mount a loop device";
        ASSERT_TRUE(m_machineLock.Take());
        const std::string root = Std(LinuxPathOf(m_scratch.Path()));
        ASSERT_TRUE(LoopFileSystem::MakePristineImage(root + "pristine.img"))
            << "truncate or mkfs.ext4 failed";
        m_fileSystem.reset(
            new LoopFileSystem(root + "pristine.img", root + "work.img", root + "mnt"));
        if (!m_fileSystem->MountFresh())
            GTEST_SKIP() << "cannot mount an ext4 image on a loop device here (no loop devices?)";
        ASSERT_TRUE(m_fileSystem->Unmount());
        unsetenv("DISPLAY");  // no tray: the updater's file work is what is cut
    }

    void TearDown() override
    {
        m_fileSystem.reset();
    }

    std::string Updater() const { return Std(LinuxPathOf(NorbeExecutable())); }

    // One life of the file system: staged, updated, cut once at least changes changes are seen
    // (or once the updater has ended), mounted again and checked, updated again and checked.
    CutOutcome CutAfter(int changes)
    {
        CutOutcome outcome;
        std::vector<std::string>& faults = outcome.faults;
        if (!m_fileSystem->MountFresh()) return {{"mount of a fresh image failed"}};
        const StagedUpdate update(m_fileSystem->MountPoint());
        if (!update.Stage(Updater())) return {{"staging failed"}};
        DirectoryEvents events({update.InstallDir(), update.UpdateDir()},
                               DirectoryEvents::kChanges);
        if (!events.IsWatching()) return {{"cannot watch the install"}};
        const pid_t updater = update.StartUpdater();
        if (updater < 0) return {{"the updater did not start"}};
        if (!events.Follow(updater)) {
            kill(updater, SIGKILL);
            waitpid(updater, nullptr, 0);
            return {{"cannot follow the updater"}};
        }

        outcome.changes = events.WaitFor(changes);
        outcome.updaterEnded = waitpid(updater, nullptr, WNOHANG) == updater;
        if (!outcome.updaterEnded) {
            // Held where it was seen, so that the commit takes exactly the changes so far.
            kill(updater, SIGSTOP);
            if (!m_fileSystem->CommitJournal()) faults.push_back("forced commit failed");
        }
        if (!m_fileSystem->CutPower()) faults.push_back("shutdown of the file system failed");
        if (!outcome.updaterEnded) {
            kill(updater, SIGKILL);
            waitpid(updater, nullptr, 0);
        }
        if (!faults.empty()) return outcome;
        if (!m_fileSystem->Unmount() || !m_fileSystem->Mount()) return {{"remount failed"}};

        faults = update.FaultsAfterCut();
        if (outcome.updaterEnded) {
            for (const std::string& fault : update.FaultsOfCompleteUpdate())
                faults.push_back("after the updater's end: " + fault);
        }
        // The main program starts the updater again only while something is left to move.
        if (update.HasFilesToMove()) {
            const pid_t second = update.StartUpdater();
            if (second < 0 || waitpid(second, nullptr, 0) != second) {
                faults.push_back("the second run did not start");
            } else {
                for (const std::string& fault : update.FaultsOfCompleteUpdate())
                    faults.push_back("after a second run: " + fault);
            }
        }
        // Whatever is left now stays for good.
        for (const std::string& leftover : update.Leftovers())
            faults.push_back(leftover);
        if (!m_fileSystem->Unmount()) faults.push_back("unmount failed");
        return outcome;
    }

    MachineLoopLock m_machineLock;
    TempDir m_scratch;
    std::unique_ptr<LoopFileSystem> m_fileSystem;
};

TEST_F(PowerCutTest, NothingIsLostAtAnyCut)
{
    // The changes of a whole run, from a cut once the updater has ended.
    const CutOutcome whole = CutAfter(INT_MAX);
    EXPECT_TRUE(whole.faults.empty()) << "cut after the end: " << whole.faults.front();
    ASSERT_TRUE(whole.updaterEnded);
    ASSERT_GT(whole.changes, 0) << "no change by the updater seen";

    const unsigned seed = SeedOfRun();
    std::cout << "power-cut seed " << seed << " (NORBE_POWERCUT_SEED repeats it); a whole run "
              << whole.changes << " changes" << std::endl;
    std::mt19937 random(seed);
    const int spread = static_cast<int>(whole.changes * (1 + kAfterEndShare));

    int damagedPoints = 0, afterEnd = 0;
    size_t faultCount = 0;
    for (const int spreadChanges : StepsSpreadOver(spread - 1, kPoints, random)) {
        const int changes = 1 + spreadChanges;
        const CutOutcome outcome = CutAfter(changes);
        if (outcome.updaterEnded) ++afterEnd;
        if (outcome.faults.empty()) continue;
        ++damagedPoints;
        faultCount += outcome.faults.size();
        if (damagedPoints <= kDamageShown) {
            std::cout << "cut after " << changes << " changes ("
                      << (outcome.updaterEnded ? "the updater had ended"
                                               : std::to_string(outcome.changes) + " seen")
                      << "): " << outcome.faults.size()
                      << " faults, first: " << outcome.faults.front() << std::endl;
        }
    }
    std::cout << kPoints << " cuts (" << afterEnd << " after the updater's end), " << damagedPoints
              << " with damage, " << faultCount << " faults in all" << std::endl;
    EXPECT_EQ(damagedPoints, 0) << "seed " << seed;
}

}  // namespace
