// A lock file that a power loss left in the install (its holder never closed it) is no holder:
// the next updater takes it over, does the update and leaves nothing behind.
#include <gtest/gtest.h>

#include "InterruptibleUpdate.h"
#include "UpdateChecks.h"

namespace {

TEST(LeftoverLockFile, IsTakenOverAndRemoved)
{
    const InterruptibleUpdate update;
    ASSERT_TRUE(WriteBytes(update.InstallDir() + TEXT(".norbe-lock"), ""));
    ASSERT_TRUE(update.RunToEnd());
    UpdateState files;
    EXPECT_TRUE(CheckFiles(update, files));  // a lock file left would be a stray
    EXPECT_TRUE(files.staged.empty()) << files.staged.size() << " files left staged";
}

}  // namespace
