// The updater killed at many points of a large update loses nothing: after each kill every new
// file is in exactly one place, whole, and the install has a main program, old or new; the log
// holds whole lines only; and a second run completes the update, the new main program included,
// and leaves no name in either directory that is not the update's.
//
// The points are chosen by progress, never by time: a kill goes once the updater has made at
// least so many steps (ProgressWatch), the counts spread over the steps of a whole run counted
// first, plus one kill at once. A kill lands a little after the step seen; what counts is the
// point reached, as the files and the log show it. Kills that reach points already reached are
// followed by kills in the widest gaps left between the counts tried, up to a number of kills set
// by the points asked for. Nothing here waits for a time, so a slow or loaded machine makes the
// test take longer, not fail. The seed of the spread is printed; NORBE_KILL_SEED=<seed> repeats
// a choice of counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "InterruptibleUpdate.h"
#include "ProgressTargets.h"
#include "UpdateChecks.h"

namespace {

// Kills planned over the whole run, and the most there may be with those that fill gaps.
constexpr int kPlannedKills = NORBE_KILL_POINTS + NORBE_KILL_POINTS / 10;
constexpr int kMostKills = 2 * NORBE_KILL_POINTS;
// The faults shown in full; the rest are counted.
constexpr int kFaultsShown = 5;

unsigned SeedOfRun()
{
    const char* chosen = std::getenv("NORBE_KILL_SEED");
    if (chosen && *chosen) return static_cast<unsigned>(std::strtoul(chosen, nullptr, 10));
    return std::random_device()();
}

// Where a kill left the update, as the files and the log show it.
struct ReachedPoint {
    int promoted = 0;
    int oldInstalled = 0;
    int logLines = 0;
    int leftovers = 0;
    bool operator<(const ReachedPoint& other) const
    {
        return std::tie(promoted, oldInstalled, logLines, leftovers) <
               std::tie(other.promoted, other.oldInstalled, other.logLines, other.leftovers);
    }
};

// One kill and what follows it: the checks after the kill and after a second run.
::testing::AssertionResult KillAndFinish(int steps, ReachedPoint& reached, int& stepsSeen)
{
    const InterruptibleUpdate update;
    const InterruptedRun run = update.RunAndKill(steps);
    if (!run.started)
        return ::testing::AssertionFailure() << "the updater did not start, or was not watched";
    stepsSeen = run.stepsSeen;

    UpdateState afterKill;
    LogState killedLog;
    ::testing::AssertionResult files = CheckFiles(update, afterKill, Leftovers::Allowed);
    ::testing::AssertionResult log = CheckLog(update, killedLog);
    reached.promoted = static_cast<int>(afterKill.promoted.size());
    reached.oldInstalled = afterKill.oldInstalled;
    reached.logLines = killedLog.lines;
    reached.leftovers = static_cast<int>(afterKill.leftovers.size());
    if (!files) return files << " (after the kill)";
    if (!log) return log << " (after the kill)";
    // Each move is logged as soon as it is made: at most the one in hand is not.
    for (const int moved : killedLog.moved)
        if (!afterKill.promoted.count(moved))
            return ::testing::AssertionFailure()
                   << "the move of file " << moved << " is logged, the file was not moved";
    if (afterKill.promoted.size() > killedLog.moved.size() + 1)
        return ::testing::AssertionFailure() << afterKill.promoted.size() << " files moved, "
                                             << killedLog.moved.size() << " of them logged";

    if (!update.RunToEnd()) return ::testing::AssertionFailure() << "the second run did not end";
    UpdateState afterSecondRun;
    LogState secondLog;
    ::testing::AssertionResult filesAtEnd =
        CheckFiles(update, afterSecondRun, Leftovers::AreDamage);
    if (!filesAtEnd) return filesAtEnd << " (after the second run)";
    ::testing::AssertionResult logAtEnd = CheckLog(update, secondLog);
    if (!logAtEnd) return logAtEnd << " (after the second run)";
    if (!afterSecondRun.staged.empty())
        return ::testing::AssertionFailure()
               << afterSecondRun.staged.size() << " files left in the update directory";
    // A run with nothing left to move keeps the log of the run before it.
    const std::set<int>& movesExpected =
        afterKill.staged.empty() ? killedLog.moved : afterKill.staged;
    if (secondLog.moved != movesExpected)
        return ::testing::AssertionFailure()
               << "the second run's log has " << secondLog.moved.size() << " moves, "
               << movesExpected.size() << " expected (" << afterKill.staged.size()
               << " files were left)";
    return ::testing::AssertionSuccess();
}

// What the kills found.
class KillTally {
public:
    void Kill(int steps)
    {
        ReachedPoint reached;
        int stepsSeen = steps;
        const ::testing::AssertionResult outcome = KillAndFinish(steps, reached, stepsSeen);
        ++m_kills;
        m_tried.insert(steps);
        m_points.insert(reached);
        m_overshoot += std::max(0, stepsSeen - steps);
        if (reached.leftovers > 0) ++m_killsWithLeftovers;
        if (outcome) return;
        if (m_damaged++ < kFaultsShown)
            std::cout << "damage at the kill after " << steps << " steps (" << stepsSeen
                      << " seen, " << reached.promoted << " files moved): " << outcome.message()
                      << std::endl;
    }

    int Kills() const { return m_kills; }
    int Points() const { return static_cast<int>(m_points.size()); }
    int Damaged() const { return m_damaged; }
    const std::set<int>& Tried() const { return m_tried; }

    void Report(int totalSteps, double seconds) const
    {
        std::cout << m_kills << " kills at " << m_points.size() << " distinct points ("
                  << m_points.begin()->promoted << " to " << m_points.rbegin()->promoted << " of "
                  << InterruptibleUpdate::kFileCount << " files moved) over " << totalSteps
                  << " steps, a kill's count seen " << static_cast<double>(m_overshoot) / m_kills
                  << " steps past its mark on average; " << m_killsWithLeftovers
                  << " kills left names of their own; " << m_damaged << " with damage; " << seconds
                  << " s" << std::endl;
    }

private:
    int m_kills = 0;
    int m_damaged = 0;
    int m_killsWithLeftovers = 0;
    long long m_overshoot = 0;
    std::set<int> m_tried;
    std::set<ReachedPoint> m_points;
};

TEST(InterruptedUpdate, NothingIsLostWhereverTheUpdaterIsKilled)
{
    const auto start = std::chrono::steady_clock::now();
    const unsigned seed = SeedOfRun();
    std::cout << "kill points spread by seed " << seed << " (NORBE_KILL_SEED)" << std::endl;
    int totalSteps = 0;
    {
        const InterruptibleUpdate whole;
        const InterruptedRun run = whole.RunAndKill(INT_MAX);
        ASSERT_TRUE(run.started && !run.killed) << "no whole run to count the steps of";
        totalSteps = run.stepsSeen;
    }
    ASSERT_GT(totalSteps, 0) << "no step of the updater seen";

    std::mt19937 random(seed);
    KillTally tally;
    tally.Kill(0);  // before the updater has done anything
    for (const int steps : StepsSpreadOver(totalSteps, kPlannedKills, random))
        tally.Kill(steps);
    while (tally.Points() < NORBE_KILL_POINTS && tally.Kills() < kMostKills) {
        const int steps = StepsInWidestGap(tally.Tried(), totalSteps);
        if (steps < 0) break;
        tally.Kill(steps);
    }
    tally.Report(totalSteps,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    EXPECT_EQ(tally.Damaged(), 0) << "seed " << seed;
    EXPECT_GE(tally.Points(), NORBE_KILL_POINTS) << "seed " << seed;
}

}  // namespace
