// MoveFileW and MoveFileExW (contract: FilesApi.h). Within a file system one rename: renameat2
// with RENAME_NOREPLACE for a move that must not replace, rename(2) for one that does. No share
// lock is asked for a replacement (Windows refuses to replace a held file; its layer keeps that
// rule), and mode bits do not stand in the way: as for mv and package managers, the directory's
// permissions decide.
//
// Across file systems the copy is made under a temporary name beside the destination, flushed,
// and only then renamed in; the source goes once the new name is on disk, since the two file
// systems commit independently. A replacing copy first makes sure that the source can be
// removed, since once the copy has taken the old file's place the old file is gone.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/core/Descriptor.h"
#include "platform/linux/core/Errors.h"
#include "platform/linux/core/Interrupted.h"
#include "platform/linux/files/FilesApi.h"
#include "platform/linux/files/MoveTemporary.h"
#include "platform/linux/text/Names.h"

namespace {

constexpr size_t kCopyChunk = 1 << 20;

// A destination this move created: removed again unless the move is completed.
class PartialDestination {
public:
    explicit PartialDestination(const Text8& path) : m_path(path) {}
    ~PartialDestination()
    {
        if (m_keep) return;
        const int savedErrno = errno;  // the failure that got us here is what gets reported
        unlink(m_path.c_str());
        errno = savedErrno;
    }
    PartialDestination(const PartialDestination&) = delete;
    PartialDestination& operator=(const PartialDestination&) = delete;

    void Keep() { m_keep = true; }

private:
    const Text8& m_path;
    bool m_keep = false;
};

// ENOENT from a two-path call: the source missing (2 or 3 by its directory), or else the
// destination's directory (3).
BOOL FailWithMoveErrno(const Text8& from, const Text8& to)
{
    struct stat status;
    if (errno == ENOENT && lstat(from.c_str(), &status) == 0)
        return FailWithPathErrno(to, PathRole::NewEntry);
    return FailWithPathErrno(from);
}

// copy_file_range refuses some pairs of file systems and some kinds of file.
bool CannotCopyInKernel(int errnoValue)
{
    return errnoValue == EINVAL || errnoValue == ENOSYS || errnoValue == EOPNOTSUPP ||
           errnoValue == EXDEV;
}

// Copies until the end of the source: in the kernel where it can, else through a buffer.
bool CopyContents(int in, int out)
{
    for (;;) {
        const ssize_t n = RetryInterrupted(
            [&] { return copy_file_range(in, nullptr, out, nullptr, kCopyChunk, 0); });
        if (n == 0) return true;
        if (n > 0) continue;
        if (!CannotCopyInKernel(errno)) return false;
        break;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = RetryInterrupted([&] { return read(in, buffer, sizeof buffer); });
        if (n == 0) return true;
        if (n < 0) return false;
        for (ssize_t done = 0; done < n;) {
            const ssize_t m = RetryInterrupted(
                [&] { return write(out, buffer + done, static_cast<size_t>(n - done)); });
            if (m < 0) return false;
            done += m;
        }
    }
}

// The copy keeps what a rename would: contents, mode, times and, where allowed, the owner. A
// copy whose owner could not be kept loses its set-user-ID and set-group-ID bits, as mv(1) drops
// them: they would otherwise lend the rights of the copier to whoever runs the file.
bool CopyFileTo(int in, const struct stat& source, int out)
{
    if (!CopyContents(in, out)) return false;
    mode_t mode = source.st_mode & 07777;
    if (source.st_uid != geteuid() || source.st_gid != getegid()) {
        const int savedErrno = errno;
        if (fchown(out, source.st_uid, source.st_gid) != 0) {
            errno = savedErrno;
            mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
        }
    }
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    return fchmod(out, mode) == 0 && futimens(out, times) == 0 && fsync(out) == 0;
}

Text8 DirectoryOf(const Text8& path)
{
    const size_t slash = path.rfind('/');
    if (slash == Text8::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A copy in progress in the destination's directory: hidden, and a name no install holds. A
// kill leaves it behind under that name, never under the final one.
Descriptor CreateTemporaryBeside(const Text8& to, Text8& temporary)
{
    temporary = DirectoryOf(to) + Text8("/") + kMoveTemporaryPrefix + "XXXXXX";
    return Descriptor(mkostemp(&temporary[0], O_CLOEXEC));
}

// Only a failed write-out counts: a directory that cannot be opened for reading (write and
// search rights only), or a file system that cannot sync one, moved files before and still does.
bool SyncDirectoryOf(const Text8& path)
{
    const Descriptor directory(open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory) return true;
    return fsync(directory.get()) == 0 || errno == EINVAL || errno == EOPNOTSUPP;
}

// Within the destination's file system: a rename that cannot replace, or a hard link where the
// file system has no such rename.
bool RenameInWithoutReplacing(const Text8& temporary, const Text8& to)
{
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (link(temporary.c_str(), to.c_str()) != 0) return false;
    unlink(temporary.c_str());  // the file is in; a stray second name is no failure of the move
    return true;
}

// Whether the source's directory lets us remove the source: write and search rights on a
// file system mounted for writing. (A sticky directory may still refuse; then the copy stays
// in place, whole, and the source with it.)
BOOL CheckSourceRemovable(const Text8& from)
{
    const Text8 directory = DirectoryOf(from);
    if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return TRUE;
    return FailWithPathErrno(directory);
}

BOOL MoveFileAcross(const Text8& from, const Text8& to, bool replace)
{
    Descriptor in(open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!in) return FailWithPathErrno(from);
    struct stat source;
    if (fstat(in.get(), &source) != 0) return FailWithErrno();
    if (!S_ISREG(source.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
    struct stat existing;
    if (!replace && lstat(to.c_str(), &existing) == 0)
        return FailWith(ERROR_ALREADY_EXISTS);  // spare the copy
    if (replace && !CheckSourceRemovable(from)) return FALSE;

    Text8 temporary;
    Descriptor out = CreateTemporaryBeside(to, temporary);
    if (!out) return FailWithPathErrno(temporary, PathRole::NewEntry);
    PartialDestination partial(temporary);
    if (!CopyFileTo(in.get(), source, out.get())) return FailWithErrno();
    if (close(out.release()) != 0) return FailWithErrno();  // some file systems report late
    const bool renamedIn = replace ? rename(temporary.c_str(), to.c_str()) == 0
                                   : RenameInWithoutReplacing(temporary, to);
    if (!renamedIn) return FailWithErrno();
    partial.Keep();
    if (!SyncDirectoryOf(to)) return FailWithErrno();
    // A new name with nothing before it is taken back when the source cannot go; a replaced
    // one stays, as the old file it replaced is gone.
    PartialDestination arrived(to);
    if (replace) arrived.Keep();
    if (unlink(from.c_str()) != 0) return FailWithErrno();
    arrived.Keep();
    return TRUE;
}

BOOL MoveLinkAcross(const Text8& from, const Text8& to, bool replace)
{
    Text8 target(4096, '\0');
    const ssize_t n = readlink(from.c_str(), &target[0], target.size());
    if (n < 0) return FailWithPathErrno(from);
    if (static_cast<size_t>(n) >= target.size()) return FailWith(ERROR_FILENAME_EXCED_RANGE);
    target.resize(static_cast<size_t>(n));
    if (replace) {
        if (!CheckSourceRemovable(from)) return FALSE;
        Text8 temporary = DirectoryOf(to) + Text8("/") + kMoveTemporaryPrefix + "XXXXXX";
        const Descriptor reserved(mkostemp(&temporary[0], O_CLOEXEC));
        if (!reserved) return FailWithPathErrno(temporary, PathRole::NewEntry);
        PartialDestination partial(temporary);
        if (unlink(temporary.c_str()) != 0 || symlink(target.c_str(), temporary.c_str()) != 0 ||
            rename(temporary.c_str(), to.c_str()) != 0)
            return FailWithErrno();
        partial.Keep();
        // The new name on disk before the old one goes, as for a file.
        if (!SyncDirectoryOf(to)) return FailWithErrno();
        return unlink(from.c_str()) == 0 ? TRUE : FailWithErrno();
    }
    if (symlink(target.c_str(), to.c_str()) != 0) return FailWithPathErrno(to, PathRole::NewEntry);
    PartialDestination partial(to);
    if (!SyncDirectoryOf(to) || unlink(from.c_str()) != 0) return FailWithErrno();
    partial.Keep();
    return TRUE;
}

BOOL MoveAcrossFileSystems(const Text8& from, const Text8& to, bool replace)
{
    struct stat status;
    if (lstat(from.c_str(), &status) != 0) return FailWithPathErrno(from);
    if (S_ISDIR(status.st_mode))
        return FailWith(ERROR_NOT_SAME_DEVICE);  // as Windows for a directory
    if (S_ISLNK(status.st_mode)) return MoveLinkAcross(from, to, replace);
    return MoveFileAcross(from, to, replace);
}

// For file systems without a non-replacing rename: a hard link cannot replace anything. Where
// there are no hard links either (or for a directory), a check just before a plain rename has to
// do.
BOOL MoveWithoutReplacingFallback(const Text8& from, const Text8& to)
{
    if (link(from.c_str(), to.c_str()) == 0) {
        if (unlink(from.c_str()) == 0) return TRUE;
        const int savedErrno = errno;
        unlink(to.c_str());
        errno = savedErrno;
        return FailWithMoveErrno(from, to);
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
        return FailWithMoveErrno(from, to);
    struct stat status;
    if (lstat(to.c_str(), &status) == 0) return FailWith(ERROR_ALREADY_EXISTS);
    return rename(from.c_str(), to.c_str()) == 0 ? TRUE : FailWithMoveErrno(from, to);
}

}  // namespace

BOOL MoveFileW(LPCWSTR source, LPCWSTR destination)
{
    const Text8 from = LinuxPathOf(source);
    const Text8 to = LinuxPathOf(destination);
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
    switch (errno) {
        case EXDEV:
            return MoveAcrossFileSystems(from, to, false);
        case EINVAL:
        case ENOSYS:
            return MoveWithoutReplacingFallback(from, to);
        default:
            return FailWithMoveErrno(from, to);
    }
}

BOOL MoveFileExW(LPCWSTR source, LPCWSTR destination, DWORD flags)
{
    if (flags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
        return FailWith(ERROR_INVALID_PARAMETER);
    const bool replace = flags & MOVEFILE_REPLACE_EXISTING;
    const bool mayCopy = flags & MOVEFILE_COPY_ALLOWED;
    if (!replace && mayCopy) return MoveFileW(source, destination);
    const Text8 from = LinuxPathOf(source);
    const Text8 to = LinuxPathOf(destination);
    const int renamed =
        replace ? rename(from.c_str(), to.c_str())
                : renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (renamed == 0) return TRUE;
    if (errno == EXDEV) {
        if (!mayCopy) return FailWith(ERROR_NOT_SAME_DEVICE);
        return MoveAcrossFileSystems(from, to, true);
    }
    if (!replace && (errno == EINVAL || errno == ENOSYS))
        return MoveWithoutReplacingFallback(from, to);
    // Windows refuses to put a file in the place of a directory, and a directory in the place of
    // anything, with 5.
    if (errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST || errno == ENOTDIR) {
        struct stat status;
        if (lstat(from.c_str(), &status) == 0 && lstat(to.c_str(), &status) == 0)
            return FailWith(ERROR_ACCESS_DENIED);
    }
    return FailWithMoveErrno(from, to);
}
