// A deletion of a file that no handle holds goes by the shared table of held files without
// opening the file; these tests hold it to what the share locks say, whatever the table's state.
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

// A probe that holds a file open, in an environment of its own, until it is let go or killed.
class Holder {
public:
    Holder(const std::string& path, const std::string& runtimeDir)
    {
        int toHolder[2], fromHolder[2];
        if (pipe(toHolder) != 0 || pipe(fromHolder) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toHolder[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromHolder[1], 1);
        posix_spawn_file_actions_addclose(&actions, toHolder[1]);
        posix_spawn_file_actions_addclose(&actions, fromHolder[0]);
        const std::string probe = ProbePath();
        const std::string runtime = "XDG_RUNTIME_DIR=" + runtimeDir;
        char* argv[] = {const_cast<char*>(probe.c_str()), const_cast<char*>("hold"),
                        const_cast<char*>(path.c_str()), nullptr};
        char* envp[] = {const_cast<char*>(runtime.c_str()), nullptr};
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv, envp) != 0) m_pid = -1;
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
        if (m_pid <= 0) return;
        if (kill) ::kill(m_pid, SIGKILL);
        close(m_letGo);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_letGo = -1;
    std::string m_said;
};

std::string DeleteInProcessOfItsOwn(const std::string& path, const std::string& runtimeDir)
{
    return RunAndCapture({ProbePath(), "delete", path}, {"XDG_RUNTIME_DIR=" + runtimeDir}).out;
}

struct TableState {
    const char* row;
    mode_t runtimeDirMode;
    const char* inTablesPlace;  // a file's contents, or null for nothing there
};

// Whatever the table's state, a held file stays and a let-go one goes: the table may only ever
// spare a deletion the look at the locks, never decide against them.
TEST(HeldFiles, AHeldFileIsRefusedAndALetGoOneDeletedWhateverTheTableIs)
{
    const TableState states[] = {
        {"a table made on first use", 0700, nullptr},
        {"no usable runtime directory", 0755, nullptr},
        {"something else in the table's place", 0700, "not a table of held files"},
    };
    for (const TableState& state : states) {
        ScratchDir dir(DiskRoot());
        ASSERT_FALSE(dir.Path().empty());
        const std::string runtime = dir / "runtime";
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        ASSERT_EQ(chmod(runtime.c_str(), state.runtimeDirMode), 0);
        if (state.inTablesPlace) {
            ASSERT_TRUE(WriteLinuxFile(runtime + "/held-files", state.inTablesPlace, 0600));
        }
        ASSERT_TRUE(WriteLinuxFile(dir / "held", "kept"));

        Holder holder(dir / "held", runtime);
        ASSERT_EQ(holder.Said(), "held\n") << state.row;
        EXPECT_EQ(DeleteInProcessOfItsOwn(dir / "held", runtime), "0 32\n") << state.row;
        EXPECT_EQ(ReadLinuxFile(dir / "held"), "kept") << state.row;
        holder.End(false);
        EXPECT_EQ(DeleteInProcessOfItsOwn(dir / "held", runtime), "1 0\n") << state.row;
        EXPECT_FALSE(LinuxEntryExists(dir / "held")) << state.row;
        if (state.inTablesPlace) {
            EXPECT_EQ(ReadLinuxFile(runtime + "/held-files"), state.inTablesPlace) << state.row;
        }
    }
}

// A holder killed with its handle open leaves its count in the table; the locks went with it,
// so its file can be deleted.
TEST(HeldFiles, AKilledHoldersCountDoesNotKeepItsFile)
{
    ScratchDir dir(DiskRoot());
    ASSERT_FALSE(dir.Path().empty());
    const std::string runtime = dir / "runtime";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    ASSERT_TRUE(WriteLinuxFile(dir / "held", "kept"));
    Holder holder(dir / "held", runtime);
    ASSERT_EQ(holder.Said(), "held\n");
    holder.End(true);
    EXPECT_EQ(DeleteInProcessOfItsOwn(dir / "held", runtime), "1 0\n");
    EXPECT_FALSE(LinuxEntryExists(dir / "held"));
}

// An open and a deletion of one file at the same moment: one of them wins. Both succeeding
// would leave a handle on a file that was deleted under it.
TEST(HeldFiles, AnOpenAndADeletionAtOnceNeverBothSucceed)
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
