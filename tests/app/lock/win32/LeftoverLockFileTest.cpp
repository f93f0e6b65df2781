// A lock file that a power loss left in the install (its holder never closed it) is no holder:
// the next updater takes it over, does the update and leaves nothing behind.
#include <gtest/gtest.h>

#include "TogetherRuns.h"

namespace {

TEST(LeftoverLockFile, IsTakenOverAndRemoved)
{
    const LargeUpdate update;
    ASSERT_TRUE(WriteBytes(update.Install().Installed(TEXT(".norbe-lock")), ""));
    EXPECT_TRUE(RunTogetherLosingNothing(update, {UpdaterAt(update.Install().Updater())}));
}

}  // namespace
