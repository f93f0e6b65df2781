// The updater killed at many points of a 1,000-file update loses nothing: after each kill every
// new file is in exactly one place, whole; the log holds whole lines only; and a second run
// completes the update, the new main program included.
//
// The points: most kills come a random time after the log has appeared (the promotion starts at
// once), spread over the promotion's length as measured first; some come a random time after the
// start, within the time until the log appears. The seed is printed; NORBE_KILL_SEED=<seed>
// repeats a choice (the kill points themselves move with the machine's speed).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "InterruptibleUpdate.h"
#include "UpdateChecks.h"

namespace {

// Of the kills, the share that comes before the log appears.
constexpr double kEarlyShare = 0.1;

unsigned SeedOfRun()
{
    const char* chosen = std::getenv("NORBE_KILL_SEED");
    if (chosen && *chosen) return static_cast<unsigned>(std::strtoul(chosen, nullptr, 10));
    return std::random_device()();
}

// How long an uninterrupted run takes until its log appears, and from then to its end.
struct RunLength {
    double untilLog = 0;
    double promotion = 0;
};

RunLength MeasureRunLength()
{
    std::vector<double> untilLog, promotion;
    for (int i = 0; i < 3; ++i) {
        const InterruptibleUpdate update;
        KillPoint never;
        never.afterLogAppears = true;
        never.seconds = 600;
        const InterruptedRun run = update.RunAndKill(never);
        if (!run.started || run.logAppeared < 0) continue;
        untilLog.push_back(run.logAppeared);
        promotion.push_back(run.ended - run.logAppeared);
    }
    RunLength length;
    if (untilLog.empty()) return length;
    std::sort(untilLog.begin(), untilLog.end());
    std::sort(promotion.begin(), promotion.end());
    length.untilLog = untilLog[untilLog.size() / 2];
    length.promotion = promotion[promotion.size() / 2];
    return length;
}

// One kill and what follows; the point reached: files promoted and log lines at the kill.
::testing::AssertionResult KillAndFinish(const KillPoint& point, std::pair<int, int>& reached)
{
    const InterruptibleUpdate update;
    const InterruptedRun run = update.RunAndKill(point);
    if (!run.started) return ::testing::AssertionFailure() << "the updater did not start";

    UpdateState afterKill;
    LogState killedLog;
    ::testing::AssertionResult files = CheckFiles(update, afterKill);
    if (!files) return files << " (after the kill)";
    ::testing::AssertionResult log = CheckLog(update, killedLog);
    if (!log) return log << " (after the kill)";
    // Each move is logged as soon as it is made: at most the one in hand is not.
    for (const int moved : killedLog.moved)
        if (!afterKill.promoted.count(moved))
            return ::testing::AssertionFailure() << "the move of file " << moved
                                                 << " is logged, the file was not moved";
    if (afterKill.promoted.size() > killedLog.moved.size() + 1)
        return ::testing::AssertionFailure() << afterKill.promoted.size() << " files moved, "
                                             << killedLog.moved.size() << " of them logged";
    reached = {static_cast<int>(afterKill.promoted.size()), killedLog.lines};

    if (!update.RunToEnd()) return ::testing::AssertionFailure() << "the second run did not end";
    UpdateState afterSecondRun;
    LogState secondLog;
    ::testing::AssertionResult filesAtEnd = CheckFiles(update, afterSecondRun);
    if (!filesAtEnd) return filesAtEnd << " (after the second run)";
    ::testing::AssertionResult logAtEnd = CheckLog(update, secondLog);
    if (!logAtEnd) return logAtEnd << " (after the second run)";
    if (!afterSecondRun.staged.empty())
        return ::testing::AssertionFailure() << afterSecondRun.staged.size()
                                             << " files left in the update directory";

    if (secondLog.moved != afterKill.staged)
        return ::testing::AssertionFailure() << "the second run logged " << secondLog.moved.size()
                                             << " moves for " << afterKill.staged.size()
                                             << " files left";
    return ::testing::AssertionSuccess();
}

TEST(InterruptedUpdate, NoFileIsLostWhereverTheUpdaterIsKilled)
{
    const unsigned seed = SeedOfRun();
    std::cout << "kill points chosen by seed " << seed << " (NORBE_KILL_SEED)" << std::endl;
    const RunLength length = MeasureRunLength();
    ASSERT_GT(length.promotion, 0) << "no uninterrupted run to measure";

    std::mt19937 random(seed);
    std::uniform_real_distribution<double> share(0, 1);
    std::set<std::pair<int, int>> points;
    int trials = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto budget = std::chrono::seconds(NORBE_KILL_BUDGET_SECONDS);
    while (static_cast<int>(points.size()) < NORBE_KILL_POINTS &&
           std::chrono::steady_clock::now() - start < budget) {
        KillPoint point;
        point.afterLogAppears = share(random) >= kEarlyShare;
        const double span = point.afterLogAppears ? length.promotion : length.untilLog;
        point.seconds = share(random) * span;
        std::pair<int, int> reached;
        ASSERT_TRUE(KillAndFinish(point, reached))
            << "trial " << trials << " of seed " << seed << ": killed " << point.seconds * 1e3
            << " ms after " << (point.afterLogAppears ? "the log appeared" : "the start");
        points.insert(reached);
        ++trials;
    }
    int fewest = InterruptibleUpdate::kFileCount, most = 0;
    for (const auto& point : points) {
        fewest = std::min(fewest, point.first);
        most = std::max(most, point.first);
    }
    std::cout << trials << " kills at " << points.size() << " distinct points (" << fewest
              << " to " << most << " files moved); the promotion takes " << length.promotion * 1e3
              << " ms" << std::endl;
    EXPECT_GE(static_cast<int>(points.size()), NORBE_KILL_POINTS)
        << "too few distinct points within " << NORBE_KILL_BUDGET_SECONDS << " s";
}

}  // namespace
