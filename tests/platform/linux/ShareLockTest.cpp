// Deletion against the share locks of the layer's handles: a deletion racing an open of the
// same file lets exactly one of them win.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "LinuxScratch.h"

namespace {

// An open and a deletion of one file at the same moment: one of them wins. Both succeeding
// would leave a handle on a file that was deleted under it.
TEST(ShareLocks, AnOpenAndADeletionAtOnceNeverBothSucceed)
{
    ScratchDir dir(TmpfsRoot().empty() ? DiskRoot() : TmpfsRoot());
    ASSERT_FALSE(dir.Path().empty());
    const std::u16string path = Win(dir / "contended");
    int bothSucceeded = 0, opensWon = 0, deletionsWon = 0;
    for (int round = 0; round < 2000; ++round) {
        ASSERT_TRUE(WriteLinuxFile(dir / "contended", "x"));
        std::atomic<int> ready{0};
        HANDLE opened = INVALID_HANDLE_VALUE;
        std::thread opener([&] {
            ++ready;
            while (ready.load() < 2) {
            }
            opened = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        });
        ++ready;
        while (ready.load() < 2) {
        }
        const bool deleted = DeleteFileW(path.c_str());
        opener.join();
        const bool held = opened != INVALID_HANDLE_VALUE;
        bothSucceeded += deleted && held;
        opensWon += held && !deleted;
        deletionsWon += deleted && !held;
        if (held) CloseHandle(opened);
        unlink((dir / "contended").c_str());
    }
    EXPECT_EQ(bothSucceeded, 0) << opensWon << " opens won, " << deletionsWon
                                << " deletions won";
}

}  // namespace
