#include "RuntimeDir.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "Errors.h"
#include "Names.h"

namespace {

constexpr char kLocalPrefix[] = "Local\\";
constexpr char kFileSuffix[] = ".mutex";

std::string RuntimeDirectoryPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative value is no directory of the user's session: ignored, as the XDG rules say.
    if (runtime && runtime[0] == '/') return runtime;
    return "/tmp/named-mutex-" + std::to_string(geteuid());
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
    const std::string path = RuntimeDirectoryPath();
    const bool made = mkdir(path.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) {
        FailWith(errno == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorOf(errno));
        return Descriptor();
    }
    Descriptor directory(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status;
    if (!directory || fstat(directory.get(), &status) != 0) {
        // A symbolic link in its place (ELOOP) or a file (ENOTDIR) is as foreign as another
        // user's directory.
        FailWith(errno == ELOOP || errno == ENOTDIR ? ERROR_ACCESS_DENIED : Win32ErrorOf(errno));
        return Descriptor();
    }
    // A directory made just now may have lost permission bits to the umask.
    if (made && status.st_uid == geteuid() && fchmod(directory.get(), 0700) == 0)
        status.st_mode = (status.st_mode & ~07777) | 0700;
    if (!IsPrivateDirectory(status)) {
        FailWith(ERROR_ACCESS_DENIED);
        return Descriptor();
    }
    return directory;
}

std::string MutexFileNameOf(LPCWSTR name)
{
    if (StartsWith(name, kLocalPrefix)) name += sizeof kLocalPrefix - 1;
    if (const DWORD error = BackslashErrorOf(name)) {
        FailWith(error);
        return std::string();
    }
    // A slash would split the file name; an unpaired surrogate would not survive UTF-8.
    if (!*name || HasSlash(name) || HasUnpairedSurrogate(name)) {
        FailWith(ERROR_INVALID_NAME);
        return std::string();
    }
    std::string fileName = Utf8Of(name) + kFileSuffix;
    if (fileName.size() > NAME_MAX) {
        FailWith(ERROR_FILENAME_EXCED_RANGE);
        return std::string();
    }
    return fileName;
}
