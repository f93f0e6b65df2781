// The built updater on installs deeper than MAX_PATH: every staged file in place, each step in
// the log under its bare name, and the new main program relaunched.
#include <gtest/gtest.h>

#include "DeepInstall.h"
#include "DeepUpdate.h"

namespace {

TEST(DeepInstall, IsUpdatedWholeLoggedAndItsMainProgramRelaunched)
{
    const DepthCase cases[] = {
        // Under Wine as deep as its relaunch goes: its CreateProcessW starts no program of
        // MAX_PATH units or more, and the main program's path is 5 units shorter.
        {"the updater past MAX_PATH, the main program just below it", 264},
        {"everything far past MAX_PATH", 600},
    };
    for (const DepthCase& c : cases)
        ExpectDeepUpdate(c);
}

}  // namespace
