/*
 * Keeps each thread's last-error code and turns errno values into it. The errno helpers translate
 * the value, store the code and return FALSE, so a failing call can end in one return statement.
 * Only ENOENT on a path needs more than the table: the file system may then be asked whether the
 * parent directory exists.
 */
#include "platform/linux/core/CoreApi.h"
#include "platform/linux/core/Errors.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

thread_local DWORD t_lastError = 0;

// The directory that holds the last element of path ("." for a bare name).
Text8 ParentOf(const Text8& path)
{
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;  // "a/b/" names b
    // Searching from end - 1 leaves trailing slashes out: for "a/b/" end is 3, the slash found is
    // at 1, and the parent is "a".
    const size_t slash = path.rfind('/', end - 1);
    if (slash == Text8::npos) return ".";
    // A slash at 0 is the root itself, where substr(0, 0) would give an empty path.
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsExistingDirectory(const Text8& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Windows tells a missing file (2) from a missing directory on the way to it (3).
bool IsDirectoryMissing(const Text8& linuxPath, PathRole role)
{
    // Other roles and an empty path count as missing without a look at the disk.
    if (role != PathRole::Entry || linuxPath.empty()) return true;
    return !IsExistingDirectory(ParentOf(linuxPath));
}

}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

DWORD Win32ErrorOf(int errnoValue)
{
    switch (errnoValue) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    case EIO: return ERROR_NOT_READY;
    default: return ERROR_INVALID_FUNCTION;
    }
}

DWORD Win32ErrorOf(int errnoValue, const Text8& linuxPath, PathRole role)
{
    if (errnoValue == ENOENT && IsDirectoryMissing(linuxPath, role)) return ERROR_PATH_NOT_FOUND;
    return Win32ErrorOf(errnoValue);
}

BOOL FailWithErrno() { return FailWith(Win32ErrorOf(errno)); }

BOOL FailWithPathErrno(const Text8& linuxPath, PathRole role)
{
    // errno is passed by value, before the stat in IsDirectoryMissing can overwrite it.
    return FailWith(Win32ErrorOf(errno, linuxPath, role));
}

BOOL FailWith(DWORD code)
{
    SetLastError(code);
    return FALSE;
}
