// File handles with Windows semantics: dispositions, share modes as locks, full writes (contract:
// FilesApi.h).
//
// Sharing is a whole-file lock of the open file description (flock(2)), so it holds between
// processes and between handles of one process alike, and ends with the handle:
//  - share mode 0 (exclusive): an exclusive lock, taken before anything is truncated, so a file
//    held by another opener is never emptied;
//  - any share flag: a shared lock, which conflicts with an exclusive holder both ways and lets
//    other sharing handles in whatever their flags (Windows' finer checks between two sharing
//    handles are not modelled).
// A deletion (FileEntries.cpp) asks for an exclusive lock of its own before it unlinks, so it is
// refused with 32 while any handle is open, as Windows refuses it for handles that do not share
// deletion.
// fcntl's record locks would tie a write lock to write access and a read lock to read access:
// a write-only sharing handle could then hold no lock and would truncate a file held
// exclusively. flock has no such tie. The locks are advisory: they bind programs that open files
// through these calls; any other program may still open, empty or delete the files.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/linux/core/Errors.h"
#include "platform/linux/core/Interrupted.h"
#include "platform/linux/files/FileObject.h"
#include "platform/linux/files/FilesApi.h"
#include "platform/linux/files/ShareLock.h"
#include "platform/linux/text/Names.h"

namespace {

constexpr mode_t kNewFileMode = 0644;
constexpr mode_t kNewReadOnlyFileMode = 0444;

int OpenFlagsOf(DWORD access)
{
    // Never through a planted symbolic link, never into a started program, never blocking on a
    // FIFO: the descriptor is made blocking again once it is known to be a file.
    const int always = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const bool reads = access & GENERIC_READ;
    const bool writes = access & GENERIC_WRITE;
    if (reads && writes) return O_RDWR | always;
    return (writes ? O_WRONLY : O_RDONLY) | always;
}

struct OpenResult {
    Descriptor fd;
    bool existed = false;
};

// Opens or creates by the disposition; errno tells why not. For "create or open" an existing
// file must be told from a new one, so it is opened first and created exclusively if missing.
OpenResult OpenByDisposition(const Text8& path, int flags, DWORD disposition, mode_t mode)
{
    OpenResult result;
    switch (disposition) {
    case CREATE_NEW:
        result.fd.reset(open(path.c_str(), flags | O_CREAT | O_EXCL, mode));
        return result;
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
        result.fd.reset(open(path.c_str(), flags));
        result.existed = result.fd.valid();
        return result;
    default:  // CREATE_ALWAYS, OPEN_ALWAYS
        for (int attempt = 0; attempt < 100; ++attempt) {
            result.fd.reset(open(path.c_str(), flags));
            if (result.fd || errno != ENOENT) {
                result.existed = result.fd.valid();
                return result;
            }
            result.fd.reset(open(path.c_str(), flags | O_CREAT | O_EXCL, mode));
            if (result.fd || errno != EEXIST) return result;
        }
        return result;  // created and removed under us a hundred times: give up with EEXIST
    }
}

DWORD OpenErrorOf(int errnoValue, const Text8& path, DWORD disposition)
{
    if (errnoValue == EEXIST && disposition == CREATE_NEW) return ERROR_FILE_EXISTS;
    if (errnoValue == ENXIO) return ERROR_ACCESS_DENIED;  // a FIFO nobody reads
    return Win32ErrorOf(errnoValue, path, PathRole::Entry);
}

// Regular files and devices only: a directory, FIFO or socket is nothing Windows would open.
BOOL CheckKind(const struct stat& status)
{
    if (S_ISDIR(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))
        return FailWith(ERROR_ACCESS_DENIED);
    return TRUE;
}

// A file deleted between our open and our lock is gone for everyone else: Windows refuses an
// open of a file whose deletion is under way with 5.
BOOL CheckStillLinked(const Descriptor& fd)
{
    struct stat status;
    if (fstat(fd.get(), &status) != 0) return FailWithErrno();
    return status.st_nlink > 0 ? TRUE : FailWith(ERROR_ACCESS_DENIED);
}

// A file we created is its owner's to read, and to write unless it was made read-only, whatever
// the umask took away: a log or lock file that its own creator cannot open again is of no use.
BOOL KeepOwnersAccess(const Descriptor& fd, const struct stat& status, mode_t mode)
{
    const mode_t ownersAccess = mode & (S_IRUSR | S_IWUSR);
    if ((status.st_mode & ownersAccess) == ownersAccess) return TRUE;
    return fchmod(fd.get(), (status.st_mode & 07777) | ownersAccess) == 0 ? TRUE : FailWithErrno();
}

BOOL MakeBlocking(const Descriptor& fd)
{
    const int flags = fcntl(fd.get(), F_GETFL);
    if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return FailWithErrno();
    return TRUE;
}

BOOL LockForSharing(const Descriptor& fd, DWORD share)
{
    return TakeShareLock(fd.get(), share == 0 ? LOCK_EX : LOCK_SH);
}

int64_t JoinHalves(LONG high, LONG low)
{
    const uint64_t highHalf = static_cast<uint32_t>(high);
    return static_cast<int64_t>((highHalf << 32) | static_cast<uint32_t>(low));
}

FileObject* FileOf(HANDLE handle)
{
    FileObject* file = KernelObjectAs<FileObject>(handle);
    if (!file) SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

}  // namespace

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES,
                   DWORD disposition, DWORD flags, HANDLE)
{
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
        (disposition == TRUNCATE_EXISTING && !(access & GENERIC_WRITE))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const Text8 linuxPath = LinuxPathOf(path);
    const mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? kNewReadOnlyFileMode : kNewFileMode;

    OpenResult opened = OpenByDisposition(linuxPath, OpenFlagsOf(access), disposition, mode);
    if (!opened.fd) {
        SetLastError(OpenErrorOf(errno, linuxPath, disposition));
        return INVALID_HANDLE_VALUE;
    }
    struct stat status;
    if (fstat(opened.fd.get(), &status) != 0) {
        FailWithErrno();
        return INVALID_HANDLE_VALUE;
    }
    if (!CheckKind(status) || !LockForSharing(opened.fd, share) ||
        !CheckStillLinked(opened.fd) || !MakeBlocking(opened.fd))
        return INVALID_HANDLE_VALUE;
    if (!opened.existed && !KeepOwnersAccess(opened.fd, status, mode)) return INVALID_HANDLE_VALUE;

    // Only now, with the lock held, may an existing file lose its contents.
    const bool truncates = opened.existed &&
                           (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
    if (truncates && ftruncate(opened.fd.get(), 0) != 0) {
        FailWithErrno();
        return INVALID_HANDLE_VALUE;
    }

    const bool reportsExisting = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    SetLastError(reportsExisting && opened.existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return HandleOf(new FileObject(std::move(opened.fd), access & (GENERIC_READ | GENERIC_WRITE)));
}

// All of count in one write(2) in the normal case; a short write or a signal only continues it.
BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD written, LPVOID)
{
    if (written) *written = 0;
    FileObject* file = FileOf(handle);
    if (!file) return FALSE;
    if (!(file->access & GENERIC_WRITE)) return FailWith(ERROR_ACCESS_DENIED);
    const char* bytes = static_cast<const char*>(buffer);
    DWORD done = 0;
    while (done < count) {
        const ssize_t n = RetryInterrupted(
            [&] { return write(file->descriptor.get(), bytes + done, count - done); });
        if (n < 0) {
            if (written) *written = done;
            return FailWithErrno();
        }
        done += static_cast<DWORD>(n);
    }
    if (written) *written = done;
    return TRUE;
}

// Fills the buffer unless the end of the file comes first; at the end, TRUE with 0 bytes.
BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD read, LPVOID)
{
    if (read) *read = 0;
    FileObject* file = FileOf(handle);
    if (!file) return FALSE;
    if (!(file->access & GENERIC_READ)) return FailWith(ERROR_ACCESS_DENIED);
    char* bytes = static_cast<char*>(buffer);
    DWORD done = 0;
    while (done < count) {
        const ssize_t n = RetryInterrupted(
            [&] { return ::read(file->descriptor.get(), bytes + done, count - done); });
        if (n < 0) {
            if (read) *read = done;
            return FailWithErrno();
        }
        if (n == 0) break;
        done += static_cast<DWORD>(n);
    }
    if (read) *read = done;
    return TRUE;
}

// Without distanceHigh the distance is a signed 32-bit value and the position must fit 32 bits;
// success clears the last error, since 0xFFFFFFFF can be a real low half of a position.
DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method)
{
    FileObject* file = FileOf(handle);
    if (!file) return INVALID_SET_FILE_POINTER;
    int whence;
    switch (method) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: FailWith(ERROR_INVALID_PARAMETER); return INVALID_SET_FILE_POINTER;
    }
    const int fd = file->descriptor.get();
    const int64_t offset = distanceHigh ? JoinHalves(*distanceHigh, distance) : distance;
    // Only a move from the current position or the end may leave the 32 bits and have to be
    // undone; asking where the file stands (a log does, before every line) takes one call.
    const bool staysPut = whence == SEEK_CUR && offset == 0;
    const bool mayOverflow = !distanceHigh && whence != SEEK_SET && !staysPut;
    const off_t before = mayOverflow ? lseek(fd, 0, SEEK_CUR) : 0;
    const off_t after = lseek(fd, offset, whence);
    if (after < 0) {
        FailWith(errno == EINVAL ? ERROR_NEGATIVE_SEEK : Win32ErrorOf(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (!distanceHigh && static_cast<uint64_t>(after) >= INVALID_SET_FILE_POINTER) {
        if (mayOverflow) lseek(fd, before, SEEK_SET);
        FailWith(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(after) >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(static_cast<uint64_t>(after) & 0xFFFFFFFFu);
}

BOOL FlushFileBuffers(HANDLE handle)
{
    FileObject* file = FileOf(handle);
    if (!file) return FALSE;
    if (!(file->access & GENERIC_WRITE)) return FailWith(ERROR_ACCESS_DENIED);
    return fsync(file->descriptor.get()) == 0 ? TRUE : FailWithErrno();
}

// The end moves to the current position, which stays where it is.
BOOL SetEndOfFile(HANDLE handle)
{
    FileObject* file = FileOf(handle);
    if (!file) return FALSE;
    if (!(file->access & GENERIC_WRITE)) return FailWith(ERROR_ACCESS_DENIED);
    const int fd = file->descriptor.get();
    const off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(fd, position) != 0) return FailWithErrno();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
