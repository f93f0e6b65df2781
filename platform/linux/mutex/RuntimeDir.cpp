#include "platform/linux/mutex/MutexApi.h"
#include "platform/linux/mutex/RuntimeDir.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/linux/core/Errors.h"
#include "platform/linux/text/Names.h"

namespace {

constexpr char kLocalPrefix[] = "Local\\";
constexpr char kFileSuffix[] = ".mutex";
constexpr mode_t kLockFileMode = 0600;
// For Windows, 5 from a creation means that the mutex exists and may not be opened, and the
// hand-over reads it so. Here no such mutex can exist: what keeps us out is the place the
// mutexes live in, so that is what is reported.
constexpr DWORD kUnusableDirectory = ERROR_BAD_ENVIRONMENT;

DWORD DirectoryErrorOf(DWORD error)
{
    return error == ERROR_ACCESS_DENIED ? kUnusableDirectory : error;
}

Text8 DecimalOf(unsigned long value)
{
    char digits[24];
    size_t start = sizeof digits;
    do {
        digits[--start] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    return Text8(digits + start, sizeof digits - start);
}

Text8 RuntimeDirectoryPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative value is no directory of the user's session: ignored, as the XDG rules say.
    if (runtime && runtime[0] == '/') return runtime;
    return "/tmp/named-mutex-" + DecimalOf(geteuid());
}

bool IsPrivateDirectory(const struct stat& status)
{
    return S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & 0777) == 0700;
}

bool StartsWith(LPCWSTR text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (*text != static_cast<WCHAR>(*prefix)) return false;
    return true;
}

bool HasUnpairedSurrogate(LPCWSTR text)
{
    for (; *text; ++text) {
        if (*text >= 0xD800 && *text <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF)
            ++text;
        else if (*text >= 0xD800 && *text <= 0xDFFF)
            return true;
    }
    return false;
}

// The code Windows gives for a name with a backslash in it, or 0 for a name without one: the
// part before a backslash names an object directory, which does not exist.
DWORD BackslashErrorOf(LPCWSTR name)
{
    if (name[0] == '\\') return ERROR_BAD_PATHNAME;
    for (LPCWSTR c = name; *c; ++c)
        if (*c == '\\') return ERROR_PATH_NOT_FOUND;
    return 0;
}

bool HasSlash(LPCWSTR name)
{
    for (; *name; ++name)
        if (*name == '/') return true;
    return false;
}

}  // namespace

Descriptor OpenRuntimeDirectory()
{
    const Text8 path = RuntimeDirectoryPath();
    const bool made = mkdir(path.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) {
        FailWith(DirectoryErrorOf(Win32ErrorOf(errno, path, PathRole::NewEntry)));
        return Descriptor();
    }
    Descriptor directory(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status;
    if (!directory || fstat(directory.get(), &status) != 0) {
        // A symbolic link in its place (ELOOP) or a file (ENOTDIR) is as foreign as another
        // user's directory.
        FailWith(errno == ELOOP || errno == ENOTDIR ? kUnusableDirectory : DirectoryErrorOf(Win32ErrorOf(errno)));
        return Descriptor();
    }
    // A directory made just now may have lost permission bits to the umask.
    if (made && status.st_uid == geteuid() && fchmod(directory.get(), 0700) == 0)
        status.st_mode = (status.st_mode & ~07777) | 0700;
    if (!IsPrivateDirectory(status)) {
        FailWith(kUnusableDirectory);
        return Descriptor();
    }
    return directory;
}

Descriptor OpenLockFile(const Descriptor& directory, const Text8& fileName)
{
    const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    Descriptor lockFile(openat(directory.get(), fileName.c_str(), flags, kLockFileMode));
    // Left without its owner's access (by a umask, or by hand): given it back, once.
    if (!lockFile && errno == EACCES &&
        fchmodat(directory.get(), fileName.c_str(), kLockFileMode, AT_SYMLINK_NOFOLLOW) == 0)
        lockFile.reset(openat(directory.get(), fileName.c_str(), flags, kLockFileMode));
    if (!lockFile) {
        FailWith(DirectoryErrorOf(Win32ErrorOf(errno)));
        return Descriptor();
    }
    // Made just now under a umask that took the owner's bits, or found so by an opener that is
    // let in whatever the mode: mended, so that later openers are not shut out.
    struct stat status;
    if (fstat(lockFile.get(), &status) != 0) {
        FailWithErrno();
        return Descriptor();
    }
    // Only we could have made it in our directory; anything else was put there by force.
    if (!S_ISREG(status.st_mode) || status.st_uid != geteuid()) {
        FailWith(kUnusableDirectory);
        return Descriptor();
    }
    if ((status.st_mode & kLockFileMode) != kLockFileMode)
        fchmod(lockFile.get(), (status.st_mode & 07777) | kLockFileMode);
    return lockFile;
}

Text8 MutexFileNameOf(LPCWSTR name)
{
    if (StartsWith(name, kLocalPrefix)) name += sizeof kLocalPrefix - 1;
    if (const DWORD error = BackslashErrorOf(name)) {
        FailWith(error);
        return Text8();
    }
    // A slash would split the file name; an unpaired surrogate would not survive UTF-8.
    if (!*name || HasSlash(name) || HasUnpairedSurrogate(name)) {
        FailWith(ERROR_INVALID_NAME);
        return Text8();
    }
    Text8 fileName = Utf8Of(name) + kFileSuffix;
    if (fileName.size() > NAME_MAX) {
        FailWith(ERROR_FILENAME_EXCED_RANGE);
        return Text8();
    }
    return fileName;
}
