// The path of the running program, in the Windows view (backslashes, names mapped as Names.h
// says), copied and truncated as GetModuleFileNameW does on Windows.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "Errors.h"
#include "Names.h"

namespace {

constexpr DWORD kModuleNotFound = 126;  // ERROR_MOD_NOT_FOUND
const char kExecutableLink[] = "/proc/self/exe";
const char kDeletedSuffix[] = " (deleted)";

bool ReadExecutablePath(std::string& path)
{
    for (size_t size = 256;; size *= 2) {
        path.resize(size);
        const ssize_t n = readlink(kExecutableLink, &path[0], size);
        if (n < 0) return false;
        if (static_cast<size_t>(n) < size) {
            path.resize(static_cast<size_t>(n));
            return true;
        }
    }
}

// The kernel marks the link of a program whose file was removed; the name it had is its path.
void StripDeletedMark(std::string& path)
{
    const size_t suffixLength = sizeof kDeletedSuffix - 1;
    struct stat status;
    if (path.size() > suffixLength &&
        path.compare(path.size() - suffixLength, suffixLength, kDeletedSuffix) == 0 &&
        stat(kExecutableLink, &status) == 0 && status.st_nlink == 0)
        path.resize(path.size() - suffixLength);
}

}  // namespace

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size)
{
    if (module && module != GetModuleHandleW(nullptr)) {
        SetLastError(kModuleNotFound);
        return 0;
    }
    std::string linuxPath;
    if (!ReadExecutablePath(linuxPath)) {
        FailWithErrno();
        return 0;
    }
    StripDeletedMark(linuxPath);
    const std::u16string path = WindowsPathOf(linuxPath);

    if (size == 0 || !buffer) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() < size) {
        path.copy(buffer, path.size());
        buffer[path.size()] = 0;
        return static_cast<DWORD>(path.size());
    }
    // Too long: as much as fits, still terminated, and the size itself as the result.
    path.copy(buffer, size - 1);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}
