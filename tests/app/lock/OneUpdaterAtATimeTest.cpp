// Two updaters on one install, started together in two ways that share nothing but the install
// itself (see each system's rows): they take turns, and the update comes out whole. A few
// attempts each, since a fault shows only when the two runs overlap.
#include <gtest/gtest.h>

#include "TogetherRuns.h"

namespace {

class OneUpdaterAtATime : public ::testing::TestWithParam<TwoWaysRow> {};

TEST_P(OneUpdaterAtATime, TwoUpdatersStartedTogetherLoseNothing)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        const LargeUpdate update;
        const std::unique_ptr<TwoWays> ways = GetParam().make();
        std::string whyNot;
        const std::vector<UpdaterStart> starts = ways->StartsFor(update.Install(), whyNot);
        if (starts.empty()) GTEST_SKIP() << whyNot;
        ASSERT_TRUE(RunTogetherLosingNothing(update, starts));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, OneUpdaterAtATime, ::testing::ValuesIn(TwoWaysOfThisSystem()),
                         [](const ::testing::TestParamInfo<TwoWaysRow>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
