// Deletion against the share locks of the layer's handles: a holder that was killed holds
// nothing, and a deletion racing an open of the same file lets exactly one of them win.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "LinuxScratch.h"

extern char** environ;

namespace {

// A probe that holds a file open until it is let go or killed.
class Holder {
public:
    explicit Holder(const std::string& path)
    {
        int toHolder[2], fromHolder[2];
        if (pipe(toHolder) != 0) return;
        if (pipe(fromHolder) != 0) {
            close(toHolder[0]);
            close(toHolder[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toHolder[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromHolder[1], 1);
        posix_spawn_file_actions_addclose(&actions, toHolder[1]);
        posix_spawn_file_actions_addclose(&actions, fromHolder[0]);
        const std::string probe = ProbePath();
        char* argv[] = {const_cast<char*>(probe.c_str()), const_cast<char*>("hold"),
                        const_cast<char*>(path.c_str()), nullptr};
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv, environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(toHolder[0]);
        close(fromHolder[1]);
        m_letGo = toHolder[1];
        char said[64] = {};
        if (m_pid > 0 && read(fromHolder[0], said, sizeof said - 1) > 0) m_said = said;
        close(fromHolder[0]);
    }
    ~Holder() { End(false); }

    const std::string& Said() const { return m_said; }
    void End(bool kill)
    {
        if (m_pid > 0 && kill) ::kill(m_pid, SIGKILL);
        if (m_letGo >= 0) close(m_letGo);
        if (m_pid > 0) waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        m_letGo = -1;
    }

private:
    pid_t m_pid = -1;
    int m_letGo = -1;
    std::string m_said;
};

std::string DeleteInProcessOfItsOwn(const std::string& path)
{
    return RunAndCapture({ProbePath(), "delete", path}).out;
}

// A holder's handle keeps its file from a deletion in another process; killed, it keeps
// nothing: its locks went with it.
TEST(ShareLocks, AHoldersFileIsKeptUntilTheHolderIsKilled)
{
    ScratchDir dir(DiskRoot());
    ASSERT_FALSE(dir.Path().empty());
    ASSERT_TRUE(WriteLinuxFile(dir / "held", "kept"));
    Holder holder(dir / "held");
    ASSERT_EQ(holder.Said(), "held\n");
    EXPECT_EQ(DeleteInProcessOfItsOwn(dir / "held"), "0 32\n");
    EXPECT_EQ(ReadLinuxFile(dir / "held"), "kept");
    holder.End(true);
    EXPECT_EQ(DeleteInProcessOfItsOwn(dir / "held"), "1 0\n");
    EXPECT_FALSE(LinuxEntryExists(dir / "held"));
}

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
