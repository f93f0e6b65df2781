/*
 * Tests the Windows file calls as the Linux layer provides them: opening, deleting, moving,
 * directories, attributes, and reading and writing at a position. Each test gets its own scratch
 * directory on disk, prepares it with Linux calls, acts through the Windows ones, and compares
 * both the result and the last error with what Windows gives. Much of it is about sharing: a
 * handle locks its file against other openers and against deletion, in this process and in others,
 * until it is closed or its process ends. Children made with fork play the other process and
 * answer through their exit status or a pipe.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "LinuxScratch.h"

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir.Path().empty()) << "no scratch directory on disk"; }

    // Gives the Windows form of a name inside the scratch directory, for the calls under test; the
    // Linux helpers take dir / name directly.
    std::u16string W(const std::string& name) const { return Win(dir / name); }

    // Opens with ordinary attributes and leaves the handle to the caller, who must close it: a
    // handle left open keeps its lock and spoils later opens of the same name.
    HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD disposition) const
    {
        return CreateFileW(W(name).c_str(), access, share, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    ScratchDir dir{DiskRoot()};
};


struct DispositionCase {
    const char* row;
    DWORD disposition;
    bool exists;
    bool opens;
    // Checked on success as well: an open that finds the file already there succeeds and still
    // reports ERROR_ALREADY_EXISTS for two of the dispositions.
    DWORD error;
    const char* contentAfter;  // null: no file afterwards
};

TEST_F(FilesTest, DispositionsCreateKeepOrEmptyAndSayWhetherTheFileExisted)
{
    // Each disposition meets a missing and an existing file. An empty content means that a file is
    // there with nothing in it, which differs from null.
    const DispositionCase cases[] = {
        {"create new, missing", CREATE_NEW, false, true, 0, ""},
        {"create new, existing", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {"create always, missing", CREATE_ALWAYS, false, true, 0, ""},
        {"create always, existing", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {"open existing, missing", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"open existing, existing", OPEN_EXISTING, true, true, 0, "old"},
        {"open always, missing", OPEN_ALWAYS, false, true, 0, ""},
        {"open always, existing", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {"truncate existing, missing", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND,
         nullptr},
        {"truncate existing, existing", TRUNCATE_EXISTING, true, true, 0, ""},
    };
    for (const DispositionCase& c : cases) {
        // The distance from the start of the table is the row number, so the rows work on d0, d1
        // and so on, and none sees another's file.
        const std::string name = std::string("d") + std::to_string(&c - cases);
        if (c.exists) {
            ASSERT_TRUE(WriteLinuxFile(dir / name, "old"));
        }
        // A value that no row expects. Rows that expect 0 thus show that a successful open sets
        // the code itself, and does not just leave it alone.
        SetLastError(0xDEAD);
        HANDLE file = Open(name, GENERIC_WRITE, 0, c.disposition);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.row;
        // Read before the handle is closed, since closing may change the last error.
        EXPECT_EQ(GetLastError(), c.error) << c.row;
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        EXPECT_EQ(LinuxEntryExists(dir / name), c.contentAfter != nullptr) << c.row;
        if (c.contentAfter) {
            EXPECT_EQ(ReadLinuxFile(dir / name), c.contentAfter) << c.row;
        }
    }
}

// The call is stored and run later, so that the loop can set the last error right before it.
struct ErrorCase {
    const char* row;
    std::function<BOOL()> call;
    DWORD error;
};

TEST_F(FilesTest, FailuresGiveTheCodesWindowsGives)
{
    // The fixed layout for all rows: "sub" is not empty, so removing it must fail, and "file" and
    // "other" have different contents, so a wrong replacement would show.
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    ASSERT_TRUE(WriteLinuxFile(dir / "file", "x"));
    ASSERT_TRUE(WriteLinuxFile(dir / "sub/inner", "x"));
    ASSERT_TRUE(WriteLinuxFile(dir / "other", "y"));
    const auto path = [this](const char* name) { return W(name); };
    // Returns a call to be made later. The inner function copies the name and the disposition,
    // because the parameters are gone by the time it runs.
    const auto opens = [this](const char* name, DWORD disposition) {
        return [this, name, disposition] {
            HANDLE file = Open(name, GENERIC_READ, FILE_SHARE_READ, disposition);
            if (file == INVALID_HANDLE_VALUE) return FALSE;
            // An open that succeeds against expectation still gives its handle back, so it cannot
            // block the rows after it.
            CloseHandle(file);
            return TRUE;
        };
    };
    // The outer function may refer to its surroundings, but the inner one copies what it uses: it
    // outlives the call that made it. The helpers below follow the same pattern.
    const auto deletes = [&](const char* name) {
        return [=] { return DeleteFileW(path(name).c_str()); };
    };
    const auto moves = [&](const char* from, const char* to) {
        return [=] { return MoveFileW(path(from).c_str(), path(to).c_str()); };
    };
    const auto makes = [&](const char* name) {
        return [=] { return CreateDirectoryW(path(name).c_str(), nullptr); };
    };
    const auto removes = [&](const char* name) {
        return [=] { return RemoveDirectoryW(path(name).c_str()); };
    };
    const auto reads = [&](const char* name) {
        return [=] {
            // Turns the attribute value into success or failure, so that this call fits the table
            // like the others.
            return BOOL(GetFileAttributesW(path(name).c_str()) != INVALID_FILE_ATTRIBUTES);
        };
    };
    // Windows tells a missing last name, ERROR_FILE_NOT_FOUND, from a missing directory on the
    // way, ERROR_PATH_NOT_FOUND. A file in the middle of a path counts as the second. As every
    // call is expected to fail, the rows leave the layout as it was for the next one.
    const ErrorCase cases[] = {
        {"delete missing file", deletes("missing"), ERROR_FILE_NOT_FOUND},
        {"delete in missing directory", deletes("nodir/x"), ERROR_PATH_NOT_FOUND},
        {"delete under a file", deletes("file/x"), ERROR_PATH_NOT_FOUND},
        {"delete a directory", deletes("sub"), ERROR_ACCESS_DENIED},
        {"open missing file", opens("missing", OPEN_EXISTING), ERROR_FILE_NOT_FOUND},
        {"open in missing directory", opens("nodir/x", OPEN_EXISTING), ERROR_PATH_NOT_FOUND},
        {"create in missing directory", opens("nodir/x", CREATE_ALWAYS), ERROR_PATH_NOT_FOUND},
        {"open a directory", opens("sub", OPEN_EXISTING), ERROR_ACCESS_DENIED},
        {"move onto an existing file", moves("file", "other"), ERROR_ALREADY_EXISTS},
        {"move onto a directory", moves("file", "sub"), ERROR_ALREADY_EXISTS},
        {"move a missing file", moves("missing", "new"), ERROR_FILE_NOT_FOUND},
        {"move from a missing directory", moves("nodir/x", "new"), ERROR_PATH_NOT_FOUND},
        {"move into a missing directory", moves("file", "nodir/x"), ERROR_PATH_NOT_FOUND},
        {"make an existing directory", makes("sub"), ERROR_ALREADY_EXISTS},
        {"make a directory in a missing one", makes("nodir/x"), ERROR_PATH_NOT_FOUND},
        {"remove a full directory", removes("sub"), ERROR_DIR_NOT_EMPTY},
        {"remove a file as directory", removes("file"), ERROR_DIRECTORY},
        {"remove a missing directory", removes("missing"), ERROR_FILE_NOT_FOUND},
        {"attributes of a missing file", reads("missing"), ERROR_FILE_NOT_FOUND},
        {"attributes in a missing directory", reads("nodir/x"), ERROR_PATH_NOT_FOUND},
    };
    for (const ErrorCase& c : cases) {
        SetLastError(0xDEAD);
        EXPECT_FALSE(c.call()) << c.row;
        EXPECT_EQ(GetLastError(), c.error) << c.row;
    }
    // The refused moves and deletions must not have touched either file.
    EXPECT_EQ(ReadLinuxFile(dir / "file"), "x");
    EXPECT_EQ(ReadLinuxFile(dir / "other"), "y");
}

// Root would be let through by its capabilities; without them it meets the modes as anyone.
TEST_F(FilesTest, AReadOnlyDirectoryRefusesChangesWithAccessDenied)
{
    ASSERT_EQ(mkdir((dir / "ro").c_str(), 0755), 0);
    ASSERT_TRUE(WriteLinuxFile(dir / "ro/kept", "k"));
    // Comes after the file is written, because the mode then refuses new entries.
    ASSERT_EQ(chmod((dir / "ro").c_str(), 0555), 0);
    WithoutFileOverrides asAnyone;

    SetLastError(0);
    EXPECT_FALSE(DeleteFileW(W("ro/kept").c_str()));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED}) << "delete";
    EXPECT_EQ(Open("ro/new", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED}) << "create";
    // The destination directory is writable; it is taking the name out of "ro" that is refused.
    EXPECT_FALSE(MoveFileW(W("ro/kept").c_str(), W("moved").c_str()));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED}) << "move out";
    EXPECT_FALSE(CreateDirectoryW(W("ro/d").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED}) << "make directory";
    EXPECT_EQ(ReadLinuxFile(dir / "ro/kept"), "k");
}

TEST_F(FilesTest, AnExclusiveHolderKeepsEveryOtherOpenerOutAndItsBytesIntact)
{
    ASSERT_TRUE(WriteLinuxFile(dir / "log", "earlier run\r\n"));
    // No sharing at all, and a disposition that keeps the old content, so there are bytes to lose
    // when the others try.
    HANDLE holder = Open("log", GENERIC_WRITE, 0, OPEN_ALWAYS);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    // Openers that ask for sharing are refused too, since the holder grants none. The truncating
    // ones matter most: the lock has to be checked before the file is emptied.
    const struct {
        const char* row;
        DWORD access, share, disposition;
    } others[] = {
        {"truncating exclusive writer", GENERIC_WRITE, 0, CREATE_ALWAYS},
        {"truncate existing", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, TRUNCATE_EXISTING},
        {"appending exclusive writer", GENERIC_WRITE, 0, OPEN_ALWAYS},
        {"sharing reader", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING},
        {"exclusive reader", GENERIC_READ, 0, OPEN_EXISTING},
        {"sharing writer", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS},
    };
    for (const auto& other : others) {
        SetLastError(0);
        EXPECT_EQ(Open("log", other.access, other.share, other.disposition), INVALID_HANDLE_VALUE)
            << other.row;
        EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION}) << other.row;
        // Read with plain Linux calls after each attempt, because a refused open could still have
        // emptied the file first.
        EXPECT_EQ(ReadLinuxFile(dir / "log"), "earlier run\r\n") << other.row;
    }

    // Another process meets the same lock.
    const pid_t child = fork();
    // The child inherits the holder's open file through fork, yet a new open of its own must be
    // refused like a stranger's.
    if (child == 0) {
        HANDLE file = Open("log", GENERIC_WRITE, 0, CREATE_ALWAYS);
        _exit(file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "other process";
    EXPECT_EQ(ReadLinuxFile(dir / "log"), "earlier run\r\n");

    CloseHandle(holder);
    // CREATE_ALWAYS now goes through and empties the file, the very thing that was refused above.
    HANDLE after = Open("log", GENERIC_WRITE, 0, CREATE_ALWAYS);
    EXPECT_NE(after, INVALID_HANDLE_VALUE) << "free again once the holder closed";
    CloseHandle(after);
    EXPECT_EQ(ReadLinuxFile(dir / "log"), "");
}

TEST_F(FilesTest, SharingReadersShareButKeepAnExclusiveWriterOut)
{
    ASSERT_TRUE(WriteLinuxFile(dir / "data", "content"));
    // The two readers grant different sharing, but both grant reading, and that is all the other
    // one asks for.
    HANDLE first = Open("data", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    HANDLE second = Open("data", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_NE(second, INVALID_HANDLE_VALUE);
    // The writer is refused on both counts: the readers hold the file, and it would not share with
    // them. The content must still be there afterwards.
    EXPECT_EQ(Open("data", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
    EXPECT_EQ(ReadLinuxFile(dir / "data"), "content");
    CloseHandle(first);
    CloseHandle(second);
}

// Whether the holder is this process or another, deletion waits for every handle to go.
TEST_F(FilesTest, AFileHeldOpenResistsDeletionUntilItsLastHandleCloses)
{
    const struct {
        const char* row;
        DWORD access, share;
    } holders[] = {
        {"exclusive writer", GENERIC_WRITE, 0},
        {"exclusive reader", GENERIC_READ, 0},
        {"sharing reader", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE},
        {"sharing writer", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE},
    };
    for (const auto& holder : holders) {
        // Written again for each holder, since the round before ended by deleting it.
        ASSERT_TRUE(WriteLinuxFile(dir / "held", "kept"));
        HANDLE held = Open("held", holder.access, holder.share, OPEN_EXISTING);
        ASSERT_NE(held, INVALID_HANDLE_VALUE) << holder.row;
        SetLastError(0);
        // Linux itself would let an open file be unlinked, so the refusal has to come from the
        // layer's own check of the lock.
        EXPECT_FALSE(DeleteFileW(W("held").c_str())) << holder.row;
        EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION}) << holder.row;

        const pid_t child = fork();
        if (child == 0) {
            // The error is read only when the deletion was refused; a deletion that went through
            // ends the child with 1.
            const bool refused = !DeleteFileW(W("held").c_str());
            _exit(refused && GetLastError() == ERROR_SHARING_VIOLATION ? 0 : 1);
        }
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << holder.row << ", other process";
        EXPECT_EQ(ReadLinuxFile(dir / "held"), "kept") << holder.row;

        CloseHandle(held);
        // Shows that the handle was the sole obstacle: the same call succeeds as soon as it is
        // closed.
        EXPECT_TRUE(DeleteFileW(W("held").c_str())) << holder.row << ", once closed";
        EXPECT_FALSE(LinuxEntryExists(dir / "held")) << holder.row;
    }
}

// A holder in another process: the lock is the file's, not this process's. It keeps the file
// until it lets go, or until it is killed: its locks go with it.
TEST_F(FilesTest, AHandleOfAnotherProcessAlsoKeepsItsFile)
{
    for (const bool killed : {false, true}) {
        const char* row = killed ? "holder killed" : "holder let go";
        ASSERT_TRUE(WriteLinuxFile(dir / "held", "kept"));
        // The first pipe tells the parent that the file is open, the second tells the child when
        // to end.
        int ready[2];
        int finish[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(finish), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(finish[1]);  // so that the parent's close is the end of the pipe
            HANDLE held = Open("held", GENERIC_WRITE, 0, OPEN_EXISTING);
            // Sent as a byte of its own, so that a failed open is reported as such and not taken
            // for a held file.
            const char opened = held != INVALID_HANDLE_VALUE ? 1 : 0;
            char done;
            // The read blocks while the parent keeps its end open. Closing that end makes it
            // return 0, which counts as the signal; only a negative result is an error.
            if (write(ready[1], &opened, 1) != 1 || read(finish[0], &done, 1) < 0) _exit(2);
            _exit(0);
        }
        char opened = 0;
        // Blocks until the child has tried its open, so the deletion below cannot come too early.
        ASSERT_EQ(read(ready[0], &opened, 1), 1) << row;
        ASSERT_EQ(opened, 1) << row;
        SetLastError(0);
        EXPECT_FALSE(DeleteFileW(W("held").c_str())) << row;
        EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION}) << row;
        EXPECT_EQ(ReadLinuxFile(dir / "held"), "kept") << row;
        // SIGKILL leaves the child no chance to close anything; the kernel closes its files, and
        // the locks on them end.
        if (killed) kill(child, SIGKILL);
        close(finish[1]);  // the holder ends, and its handle with it
        // The file is free for certain only when the child is gone, so the deletion waits for
        // that.
        waitpid(child, nullptr, 0);
        EXPECT_TRUE(DeleteFileW(W("held").c_str())) << row;
        EXPECT_FALSE(LinuxEntryExists(dir / "held")) << row;
        // The fourth end, finish[1], is already closed above and so is not in the list.
        for (int fd : {ready[0], ready[1], finish[0]}) close(fd);
    }
}

TEST_F(FilesTest, APlantedSymbolicLinkIsNeverFollowed)
{
    ASSERT_TRUE(WriteLinuxFile(dir / "victim", "precious"));
    ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "log").c_str()), 0);
    // Points at a name that does not exist: a creating open that followed it would make a file
    // there.
    ASSERT_EQ(symlink((dir / "would-be-created").c_str(), (dir / "dangling").c_str()), 0);

    // Dispositions that create, keep and empty are all tried, as each could harm the target in its
    // own way.
    for (DWORD disposition : {CREATE_ALWAYS, OPEN_ALWAYS, OPEN_EXISTING, TRUNCATE_EXISTING}) {
        SetLastError(0);
        EXPECT_EQ(Open("log", GENERIC_WRITE, 0, disposition), INVALID_HANDLE_VALUE) << disposition;
        EXPECT_EQ(GetLastError(), ERROR_CANT_RESOLVE_FILENAME) << disposition;
        EXPECT_EQ(Open("dangling", GENERIC_WRITE, 0, disposition), INVALID_HANDLE_VALUE)
            << disposition;
    }
    // An open that followed the link and truncated would have left this file empty, even if it
    // then reported failure.
    EXPECT_EQ(ReadLinuxFile(dir / "victim"), "precious");
    EXPECT_FALSE(LinuxEntryExists(dir / "would-be-created"));

    EXPECT_TRUE(DeleteFileW(W("log").c_str())) << "a link is deleted itself";
    EXPECT_EQ(ReadLinuxFile(dir / "victim"), "precious");
}

// As Windows has directory links: one counts as a directory and is removed as one, by itself.
TEST_F(FilesTest, ALinkToADirectoryIsRemovedAsADirectoryAndItsTargetKept)
{
    ASSERT_EQ(mkdir((dir / "target").c_str(), 0755), 0);
    ASSERT_TRUE(WriteLinuxFile(dir / "target/kept", "k"));
    // Relative targets are resolved from the link's own directory, so both links lead into the
    // scratch directory.
    ASSERT_EQ(symlink("target", (dir / "dirlink").c_str()), 0);
    ASSERT_EQ(symlink("target/kept", (dir / "filelink").c_str()), 0);

    SetLastError(0);
    // The target decides the kind: a link to a directory is refused by DeleteFileW as a directory
    // would be, and a link to a file by RemoveDirectoryW as a file would be.
    EXPECT_FALSE(DeleteFileW(W("dirlink").c_str()));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
    EXPECT_FALSE(RemoveDirectoryW(W("filelink").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    // Succeeds although the target is not empty, because the link alone is removed.
    EXPECT_TRUE(RemoveDirectoryW(W("dirlink").c_str()));
    EXPECT_FALSE(LinuxEntryExists(dir / "dirlink"));
    EXPECT_EQ(ReadLinuxFile(dir / "target/kept"), "k");
}

TEST_F(FilesTest, NewFilesAreReadableByAllAndWritableByTheOwner)
{
    // A known umask makes the modes predictable: 0666 without 022 is 0644 for the file, and 0777
    // without 022 is 0755 for the directory.
    const mode_t previous = umask(022);
    HANDLE file = Open("new", GENERIC_WRITE, 0, CREATE_NEW);
    EXPECT_TRUE(CreateDirectoryW(W("newdir").c_str(), nullptr));
    // The umask is the whole process's, so it is restored before the assertion, which could leave
    // the test early.
    umask(previous);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(LinuxModeOf(dir / "new") & 07777, 0644u);
    EXPECT_EQ(LinuxModeOf(dir / "newdir") & 07777, 0755u);
}

// A umask that takes the owner's own bits must not leave a file that its creator cannot open
// again: the log is reopened for appending, and that open must not fail.
TEST_F(FilesTest, NewFilesKeepTheirOwnersReadAndWriteUnderAnyUmask)
{
    // With every bit masked, a plain creation would give mode 0. The owner's read and write must
    // come back as 0600, or as 0400 where the file is asked for as read-only.
    const struct {
        const char* row;
        DWORD disposition;
        DWORD attributes;
        mode_t expected;
    } cases[] = {
        {"create always", CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0600},
        {"create new", CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0600},
        {"open always", OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0600},
        {"read-only", CREATE_NEW, FILE_ATTRIBUTE_READONLY, 0400},
    };
    for (const auto& c : cases) {
        const std::string name = std::string("u") + std::to_string(&c - cases);
        const mode_t previous = umask(0777);
        // Called directly, as Open fixes the attributes. Even the read-only row asks for writing:
        // the handle that creates the file may write to it, and the mode counts for later opens.
        HANDLE file = CreateFileW(W(name).c_str(), GENERIC_WRITE, 0, nullptr, c.disposition,
                                  c.attributes, nullptr);
        umask(previous);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << c.row;
        CloseHandle(file);
        EXPECT_EQ(LinuxModeOf(dir / name) & 07777, c.expected) << c.row;
    }
    // An existing file's mode is its owner's business, not ours.
    ASSERT_TRUE(WriteLinuxFile(dir / "kept", "k", 0640));
    // Write without read, a mode that a new file would not be left with. The open needs no more
    // than writing, and must not add the missing bit.
    ASSERT_EQ(chmod((dir / "kept").c_str(), 0200), 0);
    HANDLE file = Open("kept", GENERIC_WRITE, 0, OPEN_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(LinuxModeOf(dir / "kept") & 07777, 0200u);
}

TEST_F(FilesTest, ReadWriteAndPositionWorkAsOnWindows)
{
    HANDLE file = Open("f", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Starts at a value that no call here should give, so a count that is not written shows up.
    DWORD done = 99;
    EXPECT_TRUE(WriteFile(file, "hello", 5, &done, nullptr));
    EXPECT_EQ(done, 5u);
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_END), 5u);
    EXPECT_TRUE(WriteFile(file, " you", 4, &done, nullptr));
    // The position is followed by hand: 5 bytes, then 4 more, make 9; three back is 6, where "you"
    // begins.
    EXPECT_EQ(SetFilePointer(file, -3, nullptr, FILE_CURRENT), 6u);
    char buffer[16] = {};
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "you");
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr)) << "the end reads 0 bytes";
    EXPECT_EQ(done, 0u);
    // From 9, twenty back would be -11. The position must not move.
    EXPECT_EQ(SetFilePointer(file, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    LONG high = 0;
    // With a high half given, -1 is the unsigned low half, 4294967295. That equals the failure
    // value, so the last error alone tells a position from a failure.
    EXPECT_EQ(SetFilePointer(file, -1, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER) << "4 GiB - 1";
    EXPECT_EQ(GetLastError(), DWORD{ERROR_SUCCESS}) << "a real position, not a failure";
    EXPECT_EQ(high, 0);
    high = 1;
    // High half 1 and low half 2 make 4294967296 + 2.
    EXPECT_EQ(SetFilePointer(file, 2, &high, FILE_BEGIN), 2u) << "4 GiB + 2";
    EXPECT_EQ(high, 1);
    SetLastError(0);
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER)
        << "past 32 bits without a high half";
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    // The target, 4294967299, does not fit in 32 bits and there is nowhere to put the rest. The
    // query below must still find 4294967298.
    EXPECT_EQ(SetFilePointer(file, 1, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER)
        << "a move past 32 bits without a high half";
    high = 0;
    EXPECT_EQ(SetFilePointer(file, 0, &high, FILE_CURRENT), 2u) << "the refused move is undone";
    EXPECT_EQ(high, 1);
    EXPECT_EQ(SetFilePointer(file, 9, nullptr, FILE_BEGIN), 9u);
    EXPECT_TRUE(FlushFileBuffers(file));
    CloseHandle(file);
    // The far positions were visited but not written to, so the file has not grown.
    EXPECT_EQ(ReadLinuxFile(dir / "f"), "hello you");

    HANDLE reader = Open("f", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_FALSE(WriteFile(reader, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
    // Flushing needs a handle that may write, just as writing does.
    EXPECT_FALSE(FlushFileBuffers(reader));
    CloseHandle(reader);
    EXPECT_FALSE(WriteFile(INVALID_HANDLE_VALUE, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
}

TEST_F(FilesTest, AttributesTellDirectoriesReadOnlyFilesAndLinks)
{
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    ASSERT_TRUE(WriteLinuxFile(dir / "file", "x"));
    ASSERT_TRUE(WriteLinuxFile(dir / "readonly", "x", 0444));
    ASSERT_EQ(symlink("sub", (dir / "dirlink").c_str()), 0);
    // This target does not exist, so there is no kind to take over, and the link is reported as a
    // file.
    ASSERT_EQ(symlink("missing", (dir / "dangling").c_str()), 0);
    // A link shows the attributes of what it leads to and one more bit that marks it as a link.
    // The value is compared whole, so an extra bit fails as well as a missing one.
    const struct {
        const char* name;
        DWORD attributes;
    } cases[] = {
        {"sub", FILE_ATTRIBUTE_DIRECTORY},
        {"file", FILE_ATTRIBUTE_ARCHIVE},
        {"readonly", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
        {"dirlink", FILE_ATTRIBUTE_DIRECTORY | 0x400},
        {"dangling", FILE_ATTRIBUTE_ARCHIVE | 0x400},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFileAttributesW(W(c.name).c_str()), c.attributes) << c.name;
}

}  // namespace
