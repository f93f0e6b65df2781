/*
 * Checks MoveFileW on real files, mostly between a disk directory and a tmpfs one, where a rename
 * is impossible and the file has to be copied and its source removed. The tests look at both ends
 * after each move: a success leaves the file at the destination alone, and a failure leaves the
 * source as it was with no new copy. Limits, modes and existing entries are set up first to make a
 * chosen step fail. The last test covers the plain rename within one file system.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "LinuxScratch.h"

namespace {

// The last error expected when a directory is asked to cross file systems.
constexpr DWORD kNotSameDevice = 17;

// One directory on disk and one on tmpfs, so that moves between them cross file systems.
class FileMoveTest : public ::testing::Test {
protected:
    // The scratch directories are members and so are made before this runs. Checking the roots
    // first reports why one is missing, and a fatal failure here keeps the test body from running.
    void SetUp() override
    {
        std::string why;
        ASSERT_FALSE(DiskRoot(&why).empty()) << why;
        ASSERT_FALSE(TmpfsRoot(&why).empty()) << why;
        ASSERT_FALSE(disk.Path().empty());
        ASSERT_FALSE(tmpfs.Path().empty());
    }

    static BOOL Move(const std::string& from, const std::string& to)
    {
        return MoveFileW(Win(from).c_str(), Win(to).c_str());
    }

    ScratchDir disk{DiskRoot()};
    ScratchDir tmpfs{TmpfsRoot()};
};

TEST_F(FileMoveTest, AcrossFileSystemsTheFileArrivesWholeAndTheSourceGoes)
{
    // The extra 17 bytes make the length no multiple of a usual block size, so a copy made in
    // blocks has to handle a short last one.
    const std::string content(3 * 1024 * 1024 + 17, 'z');
    for (const auto& direction : {std::make_pair(&disk, &tmpfs), std::make_pair(&tmpfs, &disk)}) {
        const std::string from = *direction.first / "new.bin";
        const std::string to = *direction.second / "new.bin";
        ASSERT_TRUE(WriteLinuxFile(from, content, 0640));
        ASSERT_EQ(chmod(from.c_str(), 0640), 0);
        // The first entry is the access time, the second the modification time, which alone is
        // compared. Both lie far in the past, so a copy that kept its creation time would be
        // noticed.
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

TEST_F(FileMoveTest, AcrossFileSystemsAnExistingDestinationIsNotReplaced)
{
    ASSERT_TRUE(WriteLinuxFile(disk / "f", "new"));
    ASSERT_TRUE(WriteLinuxFile(tmpfs / "f", "old"));
    SetLastError(0);
    EXPECT_FALSE(Move(disk / "f", tmpfs / "f"));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
    EXPECT_EQ(ReadLinuxFile(disk / "f"), "new");
    EXPECT_EQ(ReadLinuxFile(tmpfs / "f"), "old");
}

// A copy that fails half way (here the file-size limit stops it) removes what it wrote.
TEST_F(FileMoveTest, AFailedCopyKeepsTheSourceAndLeavesNoPartialDestination)
{
    const std::string content(256 * 1024, 'q');
    ASSERT_TRUE(WriteLinuxFile(disk / "big", content));
    struct rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With it ignored,
    // the write fails with an error the move can report.
    const sighandler_t previousHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    // The source is four times this size and was written before the limit fell. Only the soft
    // limit is lowered, so it can be raised again without privilege.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    SetLastError(0);
    const BOOL moved = Move(disk / "big", tmpfs / "big");
    // The error is saved before the limit and the handler are restored, and both are restored
    // before any check, so that the rest of the run can write large files again.
    const DWORD error = GetLastError();
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(moved);
    EXPECT_EQ(error, DWORD{ERROR_DISK_FULL});
    EXPECT_EQ(ReadLinuxFile(disk / "big"), content);
    EXPECT_FALSE(LinuxEntryExists(tmpfs / "big"));
}

// The copy can succeed and the source still refuse to go (its directory is read-only): then the
// copy goes again, so the file exists once.
TEST_F(FileMoveTest, ASourceThatCannotBeRemovedLeavesNoCopyBehind)
{
    ASSERT_EQ(mkdir((disk / "ro").c_str(), 0755), 0);
    ASSERT_TRUE(WriteLinuxFile(disk / "ro/f", "stay"));
    ASSERT_EQ(chmod((disk / "ro").c_str(), 0555), 0);
    ASSERT_EQ(mkdir((tmpfs / "rodest").c_str(), 0555), 0);
    ASSERT_TRUE(WriteLinuxFile(disk / "g", "stay too"));
    // Root passes over directory modes, so the refusals below depend on running without that
    // power. The object comes after the set-up and ends with the test body, before the fixture's
    // directories are destroyed.
    WithoutFileOverrides asAnyone;

    SetLastError(0);
    EXPECT_FALSE(Move(disk / "ro/f", tmpfs / "f"));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED}) << "source directory read-only";
    EXPECT_EQ(ReadLinuxFile(disk / "ro/f"), "stay");
    EXPECT_FALSE(LinuxEntryExists(tmpfs / "f"));

    SetLastError(0);
    // Here the other end refuses: the source directory is writable, but nothing can be created in
    // the destination.
    EXPECT_FALSE(Move(disk / "g", tmpfs / "rodest/g"));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED}) << "destination directory read-only";
    EXPECT_EQ(ReadLinuxFile(disk / "g"), "stay too");
}

TEST_F(FileMoveTest, AcrossFileSystemsALinkMovesAsALinkAndADirectoryNotAtAll)
{
    // The target does not exist, so a move that followed the link would find nothing to copy. The
    // text must arrive unchanged, though it is relative to a new place.
    ASSERT_EQ(symlink("../somewhere/else", (disk / "link").c_str()), 0);
    EXPECT_TRUE(Move(disk / "link", tmpfs / "link"));
    char target[64] = {};
    EXPECT_GT(readlink((tmpfs / "link").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "../somewhere/else");
    EXPECT_FALSE(LinuxEntryExists(disk / "link"));

    ASSERT_EQ(mkdir((disk / "dir").c_str(), 0755), 0);
    SetLastError(0);
    EXPECT_FALSE(Move(disk / "dir", tmpfs / "dir"));
    EXPECT_EQ(GetLastError(), kNotSameDevice);
    EXPECT_TRUE(LinuxEntryExists(disk / "dir"));
}

TEST_F(FileMoveTest, WithinAFileSystemTheEntryIsRenamed)
{
    ASSERT_TRUE(WriteLinuxFile(disk / "a", "payload", 0600));
    struct stat before, after;
    ASSERT_EQ(stat((disk / "a").c_str(), &before), 0);
    EXPECT_TRUE(Move(disk / "a", disk / "b"));
    ASSERT_EQ(stat((disk / "b").c_str(), &after), 0);
    // The same inode number shows that the entry was renamed, since a copy made beside its source
    // would have another.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_FALSE(LinuxEntryExists(disk / "a"));
}

}  // namespace
