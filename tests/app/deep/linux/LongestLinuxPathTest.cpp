// Linux takes a path of up to PATH_MAX - 1 bytes in every call: an install whose longest path (the
// log's, the install directory and 18 bytes) has that many is updated as any other.
#include <gtest/gtest.h>
#include <limits.h>

#include "DeepUpdate.h"

namespace {

TEST(LongestLinuxPath, AnInstallWhoseLongestPathHasPathMaxBytesLessOneIsUpdated)
{
    // The log's path is 6 bytes longer than the updater's ("update/norbe" against
    // "update_telmaro.log"), the staged "read me.txt" as long as the log's.
    const DepthCase longest = {"longest path PATH_MAX - 1 bytes", PATH_MAX - 1 - 6};
    ExpectDeepUpdate(longest);
}

}  // namespace
