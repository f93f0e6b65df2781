/*
 * Tests moving files through MoveFileW and MoveFileExW, both where a rename does the work and
 * where the file must be copied to another file system. The fixture holds a scratch directory on
 * disk and one on tmpfs; a test lays out files with plain Linux calls, moves them by their Windows
 * names, and then looks at both ends with Linux calls again. Failures are provoked with size
 * limits, read-only directories, a killed child and a system call filter. The rule behind them all
 * is that a refused move leaves the source where it was, and that a destination name holds a whole
 * file or nothing new.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "LinuxScratch.h"

namespace {

// One directory on disk and one on tmpfs, so that moves between them cross file systems.
class FileMoveTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so a machine without one of the
    // two roots reports why instead of failing in odd ways later.
    void SetUp() override
    {
        std::string why;
        ASSERT_FALSE(DiskRoot(&why).empty()) << why;
        ASSERT_FALSE(TmpfsRoot(&why).empty()) << why;
        ASSERT_FALSE(disk.Path().empty());
        ASSERT_FALSE(tmpfs.Path().empty());
    }

    // The plain form, without flags: it may copy across file systems but does not replace. The
    // replacing test calls MoveFileExW itself.
    static BOOL Move(const std::string& from, const std::string& to)
    {
        return MoveFileW(Win(from).c_str(), Win(to).c_str());
    }

    ScratchDir disk{DiskRoot()};
    ScratchDir tmpfs{TmpfsRoot()};
};

TEST_F(FileMoveTest, AcrossFileSystemsTheFileArrivesWholeAndTheSourceGoes)
{
    // The odd 17 bytes past 3 MiB leave a short last piece for a copy that works in blocks, so a
    // lost or padded tail would show.
    const std::string content(3 * 1024 * 1024 + 17, 'z');
    // Both directions are tried, since the file system that is read and the one that is written
    // can each behave differently.
    for (const auto& direction : {std::make_pair(&disk, &tmpfs), std::make_pair(&tmpfs, &disk)}) {
        const std::string from = *direction.first / "new.bin";
        const std::string to = *direction.second / "new.bin";
        ASSERT_TRUE(WriteLinuxFile(from, content, 0640));
        // Set again by chmod, which the umask does not touch, so the mode compared below is
        // exactly 0640.
        ASSERT_EQ(chmod(from.c_str(), 0640), 0);
        // The first entry is the access time, the second the modification time. The second alone
        // is checked, as reading the file may change the first.
        const struct timespec times[2] = {{1000000000, 0}, {1234567890, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, from.c_str(), times, 0), 0);

        EXPECT_TRUE(Move(from, to)) << to;
        EXPECT_FALSE(LinuxEntryExists(from)) << from;
        EXPECT_EQ(ReadLinuxFile(to), content) << to;
        struct stat status;
        ASSERT_EQ(stat(to.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u) << to;
        EXPECT_EQ(status.st_mtim.tv_sec, 1234567890) << to;
        ASSERT_EQ(unlink(to.c_str()), 0);
    }
}

// A copy that cannot keep its owner must not keep set-ID bits either: they would lend the
// copier's rights to whoever runs it. With its owner kept, they stay, as a rename keeps them.
TEST_F(FileMoveTest, AcrossFileSystemsSetIdBitsGoWithTheOwnerOnly)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to own a file for another account";
    const struct {
        const char* what;
        bool ownerKept;
        mode_t modeAfter;
    } cases[] = {{"owner kept", true, 06755}, {"owner lost", false, 0755}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const std::string from = disk / "setid";
        const std::string to = tmpfs / "setid";
        ASSERT_TRUE(WriteLinuxFile(from, "program"));
        // The owner is changed before the mode, because chown can clear the set-ID bits that chmod
        // then puts in place.
        ASSERT_EQ(chown(from.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chmod(from.c_str(), 06755), 0);
        BOOL moved;
        if (row.ownerKept) {
            moved = Move(from, to);
        } else {
            // Lives for this one move, so the checks and the clean-up after it run with the usual
            // rights.
            WithoutFileOverrides mayNotGiveAway(true);
            moved = Move(from, to);
        }
        ASSERT_TRUE(moved) << GetLastError();
        struct stat status;
        ASSERT_EQ(stat(to.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, row.modeAfter);
        // Compares two truths: the owner is 65534 exactly in the row that expects it kept.
        EXPECT_EQ(status.st_uid == 65534, row.ownerKept);
        // The next row uses the same name, and a plain move refuses a destination that exists.
        ASSERT_EQ(unlink(to.c_str()), 0);
    }
}

TEST_F(FileMoveTest, AcrossFileSystemsAnExistingDestinationIsNotReplaced)
{
    ASSERT_TRUE(WriteLinuxFile(disk / "f", "new"));
    ASSERT_TRUE(WriteLinuxFile(tmpfs / "f", "old"));
    // Clears the code left by earlier calls, so that the value read afterwards comes from this
    // move.
    SetLastError(0);
    EXPECT_FALSE(Move(disk / "f", tmpfs / "f"));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
    EXPECT_EQ(ReadLinuxFile(disk / "f"), "new");
    EXPECT_EQ(ReadLinuxFile(tmpfs / "f"), "old");
}

// A copy that fails half way (here the file-size limit stops it) removes what it wrote.
TEST_F(FileMoveTest, AFailedCopyKeepsTheSourceAndLeavesNoPartialDestination)
{
    // Four times the 64 KiB limit set below, so the copy is stopped after part of it has been
    // written. The source is made before the limit applies.
    const std::string content(256 * 1024, 'q');
    ASSERT_TRUE(WriteLinuxFile(disk / "big", content));
    struct rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error that the move can handle.
    const sighandler_t previousHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    // Lowers the soft limit and leaves the hard one, so that the old value can be put back without
    // privileges.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    SetLastError(0);
    const BOOL moved = Move(disk / "big", tmpfs / "big");
    // Taken at once, before the calls that restore the limit and the handler can disturb it.
    const DWORD error = GetLastError();
    // The limit and the handler belong to the whole process, so both are put back before any check
    // runs or prints.
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(moved);
    EXPECT_EQ(error, DWORD{ERROR_DISK_FULL});
    EXPECT_EQ(ReadLinuxFile(disk / "big"), content);
    EXPECT_TRUE(LinuxNamesIn(tmpfs.Path()).empty()) << "neither the file nor a copy in progress";
}

// A move killed at any moment of its copy leaves the final name absent or whole: the copy is made
// under another name. The kills come as soon as anything shows in the destination, and a little
// later, so that they fall in the copy, in its flush and around the rename.
TEST_F(FileMoveTest, AMoveKilledDuringItsCopyLeavesNoPartialFileUnderTheFinalName)
{
    // Large enough for the copy to take a while, so that the kills have something to interrupt.
    const std::string content(16 * 1024 * 1024, 'k');
    const std::string from = tmpfs / "big";
    const std::string to = disk / "big";
    for (int microseconds : {0, 0, 200, 500, 1000, 2000, 4000, 8000}) {
        SCOPED_TRACE(::testing::Message()
                     << "killed " << microseconds << " us after the copy showed");
        // An earlier round may have finished its move; with the name still there, this round's
        // move would be refused without copying.
        unlink(to.c_str());
        // Written anew each round, because a move that won the race has taken the source away.
        ASSERT_TRUE(WriteLinuxFile(from, content));
        const pid_t mover = fork();
        ASSERT_GE(mover, 0);
        // _exit ends the child without the parent's exit handlers and destructors, so the scratch
        // directories are not cleaned up from under the test.
        if (mover == 0) _exit(MoveFileW(Win(from).c_str(), Win(to).c_str()) ? 0 : 1);
        // Polls until a name of any kind shows on disk. The second condition ends the loop if the
        // mover finishes first, so a move that fails early cannot hang the test.
        while (LinuxNamesIn(disk.Path()).empty() && waitpid(mover, nullptr, WNOHANG) == 0) {
        }
        usleep(static_cast<useconds_t>(microseconds));
        kill(mover, SIGKILL);
        // Waits until the mover is really gone, so that nothing in the directory changes while it
        // is examined.
        waitpid(mover, nullptr, 0);
        // No file here is a good result too; a file that is here must have its full length.
        if (LinuxEntryExists(to)) {
            EXPECT_EQ(ReadLinuxFile(to).size(), content.size());
        }
        for (const std::string& name : LinuxNamesIn(disk.Path())) {
            if (name != "big") unlink((disk / name).c_str());  // the copy in progress
        }
    }
}

// The copy can succeed and the source still refuse to go (its directory is read-only): then the
// copy goes again, so the file exists once.
TEST_F(FileMoveTest, ASourceThatCannotBeRemovedLeavesNoCopyBehind)
{
    ASSERT_EQ(mkdir((disk / "ro").c_str(), 0755), 0);
    ASSERT_TRUE(WriteLinuxFile(disk / "ro/f", "stay"));
    // Closed after the file is in it, as the mode refuses new entries just as it refuses removal.
    ASSERT_EQ(chmod((disk / "ro").c_str(), 0555), 0);
    ASSERT_EQ(mkdir((tmpfs / "rodest").c_str(), 0555), 0);
    ASSERT_TRUE(WriteLinuxFile(disk / "g", "stay too"));
    // Root ignores directory modes, and the refusals below would not happen. It comes after the
    // set-up, which needs its full rights.
    WithoutFileOverrides asAnyone;

    SetLastError(0);
    EXPECT_FALSE(Move(disk / "ro/f", tmpfs / "f"));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED}) << "source directory read-only";
    EXPECT_EQ(ReadLinuxFile(disk / "ro/f"), "stay");
    EXPECT_FALSE(LinuxEntryExists(tmpfs / "f"));

    SetLastError(0);
    // The other half: here the source could go, but the copy cannot be created in the first place.
    EXPECT_FALSE(Move(disk / "g", tmpfs / "rodest/g"));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED}) << "destination directory read-only";
    EXPECT_EQ(ReadLinuxFile(disk / "g"), "stay too");
}

// A replacing move puts the new file in the old one's place or leaves both as they were: never a
// name without a file, never a source gone without its copy in place.
TEST_F(FileMoveTest, AReplacingMoveTakesTheOldFilesPlaceOrLeavesBothAsTheyWere)
{
    // Way picks the destination's file system, InTheWay what already stands under the destination
    // name.
    enum class Way { Within, Across };
    enum class InTheWay { ReadOnlyFile, Directory };
    const DWORD replace = MOVEFILE_REPLACE_EXISTING;
    const DWORD mayCopy = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED;
    // Replacing alone is not enough across file systems: without MOVEFILE_COPY_ALLOWED the move
    // stops with ERROR_NOT_SAME_DEVICE. A directory in the way is refused on either route,
    // whatever the flags.
    const struct {
        const char* what;
        Way way;
        InTheWay inTheWay;
        DWORD flags;
        bool sourceDirectoryReadOnly;
        DWORD error;  // 0: replaced
    } cases[] = {
        {"a read-only file, within", Way::Within, InTheWay::ReadOnlyFile, replace, false, 0},
        {"a read-only file, copied across", Way::Across, InTheWay::ReadOnlyFile, mayCopy, false, 0},
        {"across without leave to copy", Way::Across, InTheWay::ReadOnlyFile, replace, false,
         ERROR_NOT_SAME_DEVICE},
        {"a source that cannot go, across", Way::Across, InTheWay::ReadOnlyFile, mayCopy, true,
         ERROR_ACCESS_DENIED},
        {"a directory, within", Way::Within, InTheWay::Directory, replace, false,
         ERROR_ACCESS_DENIED},
        {"a directory, across", Way::Across, InTheWay::Directory, mayCopy, false,
         ERROR_ACCESS_DENIED},
    };
    int round = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const std::string sourceDirectory = disk / ("staged" + std::to_string(round));
        ScratchDir& destinationRoot = row.way == Way::Within ? disk : tmpfs;
        // The number goes up here, after the source directory has used it, so a row's two names
        // match: staged0 goes with installed0, and no row meets what another left.
        const std::string to = destinationRoot / ("installed" + std::to_string(round++));
        ASSERT_EQ(mkdir(sourceDirectory.c_str(), 0755), 0);
        const std::string from = sourceDirectory + "/new";
        ASSERT_TRUE(WriteLinuxFile(from, "new", 0644));
        if (row.inTheWay == InTheWay::Directory) {
            ASSERT_EQ(mkdir(to.c_str(), 0755), 0);
        } else {
            // Mode 0444 does not protect the file from being replaced: on Linux a rename needs
            // write permission on the directory, not on the file it displaces.
            ASSERT_TRUE(WriteLinuxFile(to, "old", 0444));
        }
        if (row.sourceDirectoryReadOnly) {
            ASSERT_EQ(chmod(sourceDirectory.c_str(), 0555), 0);
        }
        SetLastError(0);
        BOOL moved;
        {
            // The block gives the rights back before the checks, which then read the results
            // undisturbed.
            WithoutFileOverrides asAnyone;
            moved = MoveFileExW(Win(from).c_str(), Win(to).c_str(), row.flags);
        }
        // Folds both outcomes into one value: a move that succeeds counts as 0, whatever the last
        // error says.
        EXPECT_EQ(moved ? DWORD{0} : GetLastError(), row.error);
        if (row.error == 0) {
            EXPECT_EQ(ReadLinuxFile(to), "new");
            EXPECT_FALSE(LinuxEntryExists(from));
        } else {
            EXPECT_EQ(ReadLinuxFile(from), "new");
            if (row.inTheWay == InTheWay::ReadOnlyFile) {
                EXPECT_EQ(ReadLinuxFile(to), "old");
            } else {
                // The added "/." resolves only through a directory, so this also fails if a file
                // had taken the directory's place.
                EXPECT_TRUE(LinuxEntryExists(to + "/."));
            }
        }
        for (const std::string& name : LinuxNamesIn(destinationRoot.Path())) {
            // rfind from position 0 is a test for a prefix: it gives 0 just when the name begins
            // with it. The move's working name must be gone after success and failure alike.
            EXPECT_NE(name.rfind(".norbe-move-", 0), 0u) << "a temporary stays: " << name;
        }
    }
}

TEST_F(FileMoveTest, AcrossFileSystemsALinkMovesAsALinkAndADirectoryNotAtAll)
{
    // The target text is relative and need not lead anywhere: the link is carried over as text,
    // not resolved.
    ASSERT_EQ(symlink("../somewhere/else", (disk / "link").c_str()), 0);
    EXPECT_TRUE(Move(disk / "link", tmpfs / "link"));
    // readlink adds no terminator; the zeroed buffer and the size less one supply it.
    char target[64] = {};
    EXPECT_GT(readlink((tmpfs / "link").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "../somewhere/else");
    EXPECT_FALSE(LinuxEntryExists(disk / "link"));

    ASSERT_EQ(mkdir((disk / "dir").c_str(), 0755), 0);
    SetLastError(0);
    EXPECT_FALSE(Move(disk / "dir", tmpfs / "dir"));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
    EXPECT_TRUE(LinuxEntryExists(disk / "dir"));
}

TEST_F(FileMoveTest, WithinAFileSystemTheEntryIsRenamed)
{
    ASSERT_TRUE(WriteLinuxFile(disk / "a", "payload", 0600));
    struct stat before, after;
    ASSERT_EQ(stat((disk / "a").c_str(), &before), 0);
    EXPECT_TRUE(Move(disk / "a", disk / "b"));
    ASSERT_EQ(stat((disk / "b").c_str(), &after), 0);
    // A rename keeps the inode. A copy would have made a second file while the first still
    // existed, and so a different number.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_FALSE(LinuxEntryExists(disk / "a"));
}

// Some file systems (network and user-space ones) refuse a rename that must not replace. No local
// one here does, so a child process has the kernel refuse renameat2 to it, as they do.
bool RefuseNonReplacingRename()
{
    // Loads the system call number and compares it. On renameat2 the jump falls through to the
    // return of EINVAL; on any other number it skips one instruction and allows the call.
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EINVAL & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]),
                                 filter};
    // Without privileges, the kernel accepts a filter only from a process that has given up
    // gaining new ones. Neither step can be undone, which is why this belongs in a child.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        return false;
    // Proves that the filter works: both paths are missing, so an unfiltered call would fail with
    // ENOENT rather than EINVAL.
    return renameat2(AT_FDCWD, "/nonexistent", AT_FDCWD, "/nonexistent2", RENAME_NOREPLACE) != 0 &&
           errno == EINVAL;
}

TEST_F(FileMoveTest, WithoutANonReplacingRenameAMoveStillNeverReplaces)
{
    ASSERT_TRUE(WriteLinuxFile(disk / "a", "a"));
    ASSERT_TRUE(WriteLinuxFile(disk / "c", "c"));
    ASSERT_TRUE(WriteLinuxFile(disk / "d", "d"));
    ASSERT_EQ(mkdir((disk / "e").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((disk / "g").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((disk / "h").c_str(), 0755), 0);
    // The rows use separate names, so the outcome of one does not depend on another. The error
    // counts only where the move is refused.
    const struct {
        const char* row;
        const char* from;
        const char* to;
        BOOL moves;
        DWORD error;
    } cases[] = {
        {"file to a free name", "a", "b", TRUE, 0},
        {"file onto a file", "c", "d", FALSE, ERROR_ALREADY_EXISTS},
        {"directory to a free name", "e", "f", TRUE, 0},
        {"directory onto a directory", "g", "h", FALSE, ERROR_ALREADY_EXISTS},
        {"missing source", "x", "y", FALSE, ERROR_FILE_NOT_FOUND},
    };
    const int rows = sizeof cases / sizeof cases[0];

    const pid_t child = fork();
    if (child == 0) {
        // 255 is kept for a missing filter. The five rows use bits 0 to 4, so their sum is at most
        // 31 and cannot be mistaken for it.
        if (!RefuseNonReplacingRename()) _exit(255);
        // The child's own gtest failures would not reach the parent, so it reports one bit for
        // each wrong row: rows 1 and 3 wrong give 2 + 8 = 10.
        int wrongRows = 0;
        for (int i = 0; i < rows; ++i) {
            SetLastError(0);
            const BOOL moved = Move(disk / cases[i].from, disk / cases[i].to);
            if (moved != cases[i].moves || (!moved && GetLastError() != cases[i].error))
                wrongRows |= 1 << i;
        }
        _exit(wrongRows);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 255) << "no seccomp filter in this environment";
    for (int i = 0; i < rows; ++i)
        EXPECT_EQ(WEXITSTATUS(status) & (1 << i), 0) << cases[i].row;

    // The parent, which has no filter, looks at the disk itself: the files that moved kept their
    // content, and the refused ones stayed.
    EXPECT_EQ(ReadLinuxFile(disk / "b"), "a");
    EXPECT_FALSE(LinuxEntryExists(disk / "a"));
    EXPECT_EQ(ReadLinuxFile(disk / "c"), "c");
    EXPECT_EQ(ReadLinuxFile(disk / "d"), "d");
    EXPECT_TRUE(LinuxEntryExists(disk / "f"));
    EXPECT_FALSE(LinuxEntryExists(disk / "e"));
    EXPECT_TRUE(LinuxEntryExists(disk / "g"));
}

}  // namespace
