// Deleting files, making and removing directories, reading attributes: one call each, with the
// codes Windows gives.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Errors.h"
#include "Names.h"
#include "PathErrors.h"

namespace {

constexpr DWORD kNotADirectory = 267;             // ERROR_DIRECTORY
constexpr DWORD kReparsePoint = 0x400;            // FILE_ATTRIBUTE_REPARSE_POINT
constexpr mode_t kNewDirectoryMode = 0777;        // less the umask, as mkdir(1) does
constexpr mode_t kAnyoneMayWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// A symbolic link to a directory is a directory link, as Windows has them: it counts as a
// directory (the listing says so too) and goes with RemoveDirectoryW.
bool IsDirectoryLink(const std::string& path, const struct stat& status)
{
    struct stat target;
    return S_ISLNK(status.st_mode) && stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
}

}  // namespace

// A symbolic link is deleted itself, never what it points at; a directory, or a link to one, is
// refused with 5.
BOOL DeleteFileW(LPCWSTR path)
{
    const std::string linuxPath = LinuxPathOf(path);
    struct stat status;
    if (lstat(linuxPath.c_str(), &status) != 0) return FailWithPathErrno(linuxPath);
    if (S_ISDIR(status.st_mode) || IsDirectoryLink(linuxPath, status))
        return FailWith(ERROR_ACCESS_DENIED);
    // A read-only file (no write bit for anyone) resists deletion, as it does on Windows.
    if (S_ISREG(status.st_mode) && !(status.st_mode & kAnyoneMayWrite))
        return FailWith(ERROR_ACCESS_DENIED);
    return unlink(linuxPath.c_str()) == 0 ? TRUE : FailWithPathErrno(linuxPath);
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES)
{
    const std::string linuxPath = LinuxPathOf(path);
    if (mkdir(linuxPath.c_str(), kNewDirectoryMode) == 0) return TRUE;
    // The new directory itself is missing by nature: ENOENT can only mean its parent.
    return FailWith(errno == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorOf(errno));
}

// A directory link is removed itself, whatever it points at.
BOOL RemoveDirectoryW(LPCWSTR path)
{
    const std::string linuxPath = LinuxPathOf(path);
    if (rmdir(linuxPath.c_str()) == 0) return TRUE;
    if (errno == ENOTDIR) {
        struct stat status;
        if (lstat(linuxPath.c_str(), &status) != 0 || S_ISDIR(status.st_mode))
            return FailWith(ERROR_PATH_NOT_FOUND);  // an earlier element is no directory
        if (!IsDirectoryLink(linuxPath, status)) return FailWith(kNotADirectory);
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
    const std::string linuxPath = LinuxPathOf(path);
    struct stat status;
    if (lstat(linuxPath.c_str(), &status) != 0) {
        FailWithPathErrno(linuxPath);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISLNK(status.st_mode)) {
        attributes |= kReparsePoint;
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
    const std::string linuxPath = LinuxPathOf(path);
    struct stat status;
    if (lstat(linuxPath.c_str(), &status) != 0) return FailWithPathErrno(linuxPath);
    if (S_ISLNK(status.st_mode)) return TRUE;  // a link has no mode of its own
    mode_t mode = status.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~kAnyoneMayWrite;
    else if (!(mode & kAnyoneMayWrite))
        mode |= S_IWUSR;
    return chmod(linuxPath.c_str(), mode) == 0 ? TRUE : FailWithPathErrno(linuxPath);
}
