// Deleting files, making and removing directories, reading attributes: one call each, with the
// codes Windows gives (contract: FilesApi.h).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/core/Descriptor.h"
#include "platform/linux/core/Errors.h"
#include "platform/linux/core/Interrupted.h"
#include "platform/linux/files/FilesApi.h"
#include "platform/linux/files/ShareLock.h"
#include "platform/linux/text/Names.h"

namespace {

constexpr mode_t kNewDirectoryMode = 0777;  // less the umask, as mkdir(1) does
constexpr mode_t kAnyoneMayWrite = S_IWUSR | S_IWGRP | S_IWOTH;
// Opens an entry to look at it and lock it, nothing more: never through a link, never waiting
// for a FIFO's writer, never becoming a terminal's process.
constexpr int kProbeFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// A symbolic link to a directory is a directory link, as Windows has them: it counts as a
// directory (the listing says so too) and goes with RemoveDirectoryW.
bool IsDirectoryLink(const Text8& path, const struct stat& status)
{
    struct stat target;
    return S_ISLNK(status.st_mode) && stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
}

// A directory, and a read-only file (no write bit for anyone), as on Windows.
bool ResistsDeletion(const struct stat& status)
{
    return S_ISDIR(status.st_mode) ||
           (S_ISREG(status.st_mode) && !(status.st_mode & kAnyoneMayWrite));
}

// No open handle lacks delete sharing: every open of the layer holds a share lock on its file
// (Files.cpp), so an exclusive lock of our own is refused while any handle is open, here or in
// another process. Windows' handles that allow deletion (FILE_SHARE_DELETE) cannot be told apart
// by such a lock, so they block a deletion too; nothing of ours opens with that flag.
BOOL HoldAgainstOpeners(const Descriptor& file) { return TakeShareLock(file.get(), LOCK_EX); }

// What cannot be opened for the share check: a symbolic link (deleted itself, unless it is a
// directory link), a socket, or a file that its mode keeps us from reading. None of those can be
// held by a handle of the layer that we could ask about; the entry goes by the old checks.
BOOL DeleteUnopenable(const Text8& linuxPath, int openErrno)
{
    if (openErrno != ELOOP && openErrno != ENXIO && openErrno != EACCES && openErrno != EPERM)
        return FailWith(Win32ErrorOf(openErrno, linuxPath, PathRole::Entry));
    struct stat status;
    if (lstat(linuxPath.c_str(), &status) != 0) return FailWithPathErrno(linuxPath);
    if (ResistsDeletion(status) || IsDirectoryLink(linuxPath, status))
        return FailWith(ERROR_ACCESS_DENIED);
    return unlink(linuxPath.c_str()) == 0 ? TRUE : FailWithPathErrno(linuxPath);
}

}  // namespace

// A symbolic link is deleted itself, never what it points at; a directory, or a link to one, is
// refused with 5; a read-only file too, as on Windows.
BOOL DeleteFileW(LPCWSTR path)
{
    const Text8 linuxPath = LinuxPathOf(path);
    // The open's status stands in for an lstat, and its descriptor can ask for the share lock.
    const Descriptor file(open(linuxPath.c_str(), kProbeFlags));
    if (!file) return DeleteUnopenable(linuxPath, errno);
    struct stat status;
    if (fstat(file.get(), &status) != 0) return FailWithErrno();
    if (ResistsDeletion(status)) return FailWith(ERROR_ACCESS_DENIED);
    // Held until the entry is gone: an opener that comes between meets it, and one that opened
    // the file just before finds it unlinked once it has its own lock (see Files.cpp).
    if (!HoldAgainstOpeners(file)) return FALSE;
    return unlink(linuxPath.c_str()) == 0 ? TRUE : FailWithPathErrno(linuxPath);
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES)
{
    const Text8 linuxPath = LinuxPathOf(path);
    if (mkdir(linuxPath.c_str(), kNewDirectoryMode) == 0) return TRUE;
    return FailWithPathErrno(linuxPath, PathRole::NewEntry);
}

// A directory link is removed itself, whatever it points at.
BOOL RemoveDirectoryW(LPCWSTR path)
{
    const Text8 linuxPath = LinuxPathOf(path);
    if (rmdir(linuxPath.c_str()) == 0) return TRUE;
    if (errno == ENOTDIR) {
        struct stat status;
        if (lstat(linuxPath.c_str(), &status) != 0 || S_ISDIR(status.st_mode))
            return FailWith(ERROR_PATH_NOT_FOUND);  // an earlier element is no directory
        if (!IsDirectoryLink(linuxPath, status)) return FailWith(ERROR_DIRECTORY);
        return unlink(linuxPath.c_str()) == 0 ? TRUE : FailWithPathErrno(linuxPath);
    }
    if (errno == EEXIST) return FailWith(ERROR_DIR_NOT_EMPTY);
    return FailWithPathErrno(linuxPath);
}

// Directories are 0x10; files are 0x20 (archive, as a new file on Windows), with 0x1 when nobody
// may write them. A symbolic link adds the reparse-point bit to what it points at; a dangling one
// is a file.
DWORD GetFileAttributesW(LPCWSTR path)
{
    const Text8 linuxPath = LinuxPathOf(path);
    struct stat status;
    if (lstat(linuxPath.c_str(), &status) != 0) {
        FailWithPathErrno(linuxPath);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISLNK(status.st_mode)) {
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        if (stat(linuxPath.c_str(), &status) != 0) return attributes | FILE_ATTRIBUTE_ARCHIVE;
    }
    if (S_ISDIR(status.st_mode)) return attributes | FILE_ATTRIBUTE_DIRECTORY;
    attributes |= FILE_ATTRIBUTE_ARCHIVE;
    if (!(status.st_mode & kAnyoneMayWrite)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

// Only the read-only bit has a Linux form: no write bit for anyone. Clearing it gives the owner
// back the right to write.
BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes)
{
    const Text8 linuxPath = LinuxPathOf(path);
    struct stat status;
    if (lstat(linuxPath.c_str(), &status) != 0) return FailWithPathErrno(linuxPath);
    if (S_ISLNK(status.st_mode)) return TRUE;  // a link has no mode of its own
    mode_t mode = status.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~kAnyoneMayWrite;
    else if (!(mode & kAnyoneMayWrite))
        mode |= S_IWUSR;
    if (mode == (status.st_mode & 07777)) return TRUE;
    return chmod(linuxPath.c_str(), mode) == 0 ? TRUE : FailWithPathErrno(linuxPath);
}
