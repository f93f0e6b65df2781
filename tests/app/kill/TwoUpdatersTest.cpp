// Two updaters started together on one install (a main program started twice, or two instances
// that each hand over) take turns: the second finds the update done and loses nothing of it.
#include <gtest/gtest.h>

#include "InterruptibleUpdate.h"
#include "UpdateChecks.h"

namespace {

TEST(TwoUpdaters, StartedTogetherOnOneInstallLoseNothing)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        const InterruptibleUpdate update;
        ASSERT_TRUE(update.RunTogether(2));
        UpdateState files;
        LogState log;
        ASSERT_TRUE(CheckFiles(update, files, Leftovers::AreDamage));
        EXPECT_TRUE(files.staged.empty()) << files.staged.size() << " files left staged";
        EXPECT_TRUE(CheckLog(update, log));
    }
}

}  // namespace
