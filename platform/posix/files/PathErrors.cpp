/*
 * Splits ENOENT into two Windows codes by a second look at the file system: the parent is cut from
 * the path's text, then checked with stat. Other errno values go straight to Win32ErrorOf.
 */
#include "PathErrors.h"

#include <sys/stat.h>

#include <cerrno>

#include "Errors.h"

namespace {

// The directory that holds the last element of path ("." for a bare name).
Text8 ParentOf(const Text8& path)
{
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;  // "a/b/" names b
    // For "a/b/" end is 3 here, so the search finds the slash at 1 and the parent is "a".
    const size_t slash = path.rfind('/', end - 1);
    if (slash == Text8::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsExistingDirectory(const Text8& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

DWORD Win32PathErrorOf(int errnoValue, const Text8& linuxPath)
{
    if (errnoValue == ENOENT && !linuxPath.empty() && !IsExistingDirectory(ParentOf(linuxPath)))
        return ERROR_PATH_NOT_FOUND;
    if (errnoValue == ENOENT && linuxPath.empty()) return ERROR_PATH_NOT_FOUND;
    return Win32ErrorOf(errnoValue);
}

BOOL FailWithPathErrno(const Text8& linuxPath)
{
    // errno is copied into the argument before the stat inside can overwrite it.
    return FailWith(Win32PathErrorOf(errno, linuxPath));
}
