// Power cuts during an update on ext4, which commits renames and deletions before the data of
// files nobody flushed. At each point the file system is shut down without writing out its
// journal, so only what had been committed survives; then it is mounted again (the journal
// replayed) and checked: every file whole, old or new, in the install, or whole and new in the
// update directory; the log of whole lines; and a second run completes the update.
//
// Most cuts come a random time after the old program's deletion, each right after a forced
// journal commit (what any program's fsync does), so that the deletions and moves so far are on
// disk; the others come after the updater has ended, with no commit of the test's own: a
// finished update must be on disk by itself. The seed is printed; NORBE_POWERCUT_SEED=<seed>
// repeats a choice of points.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "LoopFileSystem.h"
#include "Names.h"
#include "posix/LayerText.h"
#include "StagedUpdate.h"
#include "TestFiles.h"
#include "TestProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPoints = 120;
constexpr double kAfterEndShare = 0.1;

unsigned SeedOfRun()
{
    const char* chosen = std::getenv("NORBE_POWERCUT_SEED");
    if (chosen && *chosen) return static_cast<unsigned>(std::strtoul(chosen, nullptr, 10));
    return std::random_device()();
}

bool Exists(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

bool HasEnded(pid_t pid, bool& ended)
{
    if (!ended) ended = waitpid(pid, nullptr, WNOHANG) == pid;
    return ended;
}

void EndAndReap(pid_t pid, bool ended)
{
    if (ended) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// When to cut: so long after the old program's deletion, or once the updater has ended.
struct CutPoint {
    bool afterEnd = false;
    double seconds = 0;
};

class PowerCutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) GTEST_SKIP() << "power cuts need root, to mount a loop device";
        // Loop devices are the machine's: another run of this test (another build's) that mounts
        // and unmounts at the same moment can take the device this one is being given or
        // releasing. One run at a time on the machine.
        m_machineLock = open("/tmp/norbe-power-cut.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(m_machineLock, 0);
        ASSERT_EQ(flock(m_machineLock, LOCK_EX), 0);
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
        if (m_machineLock >= 0) close(m_machineLock);  // the lock goes with it
    }

    std::string Updater() const { return Std(LinuxPathOf(NorbeExecutable())); }

    // One life of the file system: staged, updated, cut at point, mounted again and checked,
    // updated again and checked. Returns the faults found; seconds gets the time from the
    // deletion to the updater's end when the cut waited for it.
    std::vector<std::string> CutAt(const CutPoint& point, double* promotionSeconds = nullptr)
    {
        if (!m_fileSystem->MountFresh()) return {"mount of a fresh image failed"};
        const StagedUpdate update(m_fileSystem->MountPoint());
        if (!update.Stage(Updater())) return {"staging failed"};
        const pid_t updater = update.StartUpdater();
        if (updater < 0) return {"the updater did not start"};

        bool ended = false;
        while (!HasEnded(updater, ended) && Exists(update.OldProgramPath())) {
        }
        const Clock::time_point deleted = Clock::now();
        if (point.afterEnd) {
            waitpid(updater, nullptr, 0);
            ended = true;
            if (promotionSeconds)
                *promotionSeconds =
                    std::chrono::duration<double>(Clock::now() - deleted).count();
        } else {
            const auto delay = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(point.seconds));
            while (!HasEnded(updater, ended) && Clock::now() < deleted + delay) {
            }
            if (!m_fileSystem->CommitJournal()) return {"forced commit failed"};
        }
        if (!m_fileSystem->CutPower()) return {"shutdown of the file system failed"};
        EndAndReap(updater, ended);
        if (!m_fileSystem->Unmount() || !m_fileSystem->Mount()) return {"remount failed"};

        std::vector<std::string> faults = update.FaultsAfterCut();
        if (point.afterEnd) {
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
        if (!m_fileSystem->Unmount()) faults.push_back("unmount failed");
        return faults;
    }

    int m_machineLock = -1;
    TempDir m_scratch;
    std::unique_ptr<LoopFileSystem> m_fileSystem;
};

TEST_F(PowerCutTest, NothingIsLostAtAnyCut)
{
    // The promotion's length on this machine, from a cut that waits for the end.
    CutPoint atEnd;
    atEnd.afterEnd = true;
    double promotion = 0;
    const std::vector<std::string> firstFaults = CutAt(atEnd, &promotion);
    EXPECT_TRUE(firstFaults.empty()) << "cut after the end: " << firstFaults.front();

    const unsigned seed = SeedOfRun();
    std::cout << "power-cut seed " << seed << " (NORBE_POWERCUT_SEED repeats it); promotion "
              << promotion * 1000 << " ms" << std::endl;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> share(0, 1);

    int damagedPoints = 0;
    size_t faultCount = 0;
    for (int i = 0; i < kPoints; ++i) {
        CutPoint point;
        point.afterEnd = share(random) < kAfterEndShare;
        point.seconds = share(random) * promotion * 1.2;
        const std::vector<std::string> faults = CutAt(point);
        if (faults.empty()) continue;
        ++damagedPoints;
        faultCount += faults.size();
        if (damagedPoints <= 5) {
            std::cout << "cut " << i << " at "
                      << (point.afterEnd ? "the end" : std::to_string(point.seconds * 1000) + " ms")
                      << ": " << faults.size()
                      << " faults, first: " << faults.front() << std::endl;
        }
    }
    std::cout << kPoints << " cuts, " << damagedPoints << " with damage, " << faultCount
              << " faults in all" << std::endl;
    EXPECT_EQ(damagedPoints, 0) << "seed " << seed;
}

}  // namespace
