#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "LinuxScratch.h"
#include "platform/services/ReplacingMove.h"

namespace {

struct Identity {
    dev_t device;
    ino_t inode;
};

Identity IdentityOf(const std::string& path)
{
    struct stat status = {};
    stat(path.c_str(), &status);
    return {status.st_dev, status.st_ino};
}

// This process's descriptors of files with no name left, each with its identity and whether it
// closes on exec.
struct HeldFile {
    Identity identity;
    bool closesOnExec;
};

std::vector<HeldFile> UnlinkedFilesHeld()
{
    std::vector<HeldFile> held;
    DIR* const fds = opendir("/proc/self/fd");
    if (!fds) return held;
    while (const dirent* entry = readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] == '.' || fd == dirfd(fds)) continue;
        struct stat status;
        if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 0) continue;
        held.push_back({{status.st_dev, status.st_ino}, (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0});
    }
    closedir(fds);
    return held;
}

bool IsHeld(const std::vector<HeldFile>& held, const Identity& identity, bool* closesOnExec)
{
    for (const HeldFile& file : held) {
        if (file.identity.device != identity.device || file.identity.inode != identity.inode)
            continue;
        *closesOnExec = file.closesOnExec;
        return true;
    }
    return false;
}

// The file a replacing move puts out of place is freed as the updater ends, not inside the move:
// the first ones are held (never by a program the updater starts), the rest freed at once, so
// that a large update holds no more than a few.
TEST(ReplacingMove, TheFirstReplacedFilesAreFreedAsTheProcessEndsAndNoneIsInherited)
{
    int heldInAll = 0;
    for (const std::string& root : {DiskRoot(), TmpfsRoot()}) {
        if (root.empty()) continue;
        SCOPED_TRACE(root);
        ScratchDir dir(root);
        const int kFiles = 80;  // more than are ever held
        std::vector<Identity> replaced;
        for (int i = 0; i < kFiles; ++i) {
            const std::string installed = dir / ("installed" + std::to_string(i));
            const std::string staged = dir / ("staged" + std::to_string(i));
            ASSERT_TRUE(WriteLinuxFile(installed, "old"));
            ASSERT_TRUE(WriteLinuxFile(staged, "new"));
            replaced.push_back(IdentityOf(installed));
            ASSERT_TRUE(MoveReplacing(Win(staged).c_str(), Win(installed).c_str()));
            EXPECT_EQ(ReadLinuxFile(installed), "new");
            EXPECT_FALSE(LinuxEntryExists(staged));
        }
        const std::vector<HeldFile> held = UnlinkedFilesHeld();
        int heldHere = 0;
        for (const Identity& identity : replaced) {
            bool closesOnExec = false;
            if (!IsHeld(held, identity, &closesOnExec)) continue;
            ++heldHere;
            EXPECT_TRUE(closesOnExec);
        }
        EXPECT_LT(heldHere, kFiles);
        EXPECT_LE(held.size(), 64u) << "a bounded number of files in all";
        heldInAll += heldHere;
    }
    EXPECT_GT(heldInAll, 0) << "the first replaced files are held";
}

}  // namespace
