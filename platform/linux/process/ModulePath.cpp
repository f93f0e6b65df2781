// The path of the running program (contract: ProcessApi.h), in the Windows view of Names.h.
//
// The path the program was started by is the name given to execve (AT_EXECFN), made absolute
// against the directory the process started in, with "." and ".." taken out as Windows takes
// them out of a path. Only when the kernel gives no usable name (a start through a descriptor) is
// /proc/self/exe, the file itself, the answer.
#include <limits.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/core/Errors.h"
#include "platform/linux/process/ProcessApi.h"
#include "platform/linux/resources/ResourcesApi.h"
#include "platform/linux/text/Names.h"

namespace {

const char kExecutableLink[] = "/proc/self/exe";
const char kDeletedSuffix[] = " (deleted)";

// A start through a descriptor names it, and that name means nothing once the start is over.
bool NamesADescriptor(const char* name)
{
    return std::strncmp(name, "/dev/fd/", 8) == 0 || std::strncmp(name, "/proc/self/fd/", 14) == 0;
}

// The path the process was started by, absolute and cleared of "." and "..". A plain buffer,
// zero (empty) before it is filled, so a call from another static object's constructor finds it
// empty rather than unmade.
class StartingPath {
public:
    // Fills it from the name given to execve; stays empty when there is none that still means
    // something, or when it would not fit.
    void Record()
    {
        if (m_recorded) return;
        m_recorded = true;
        const char* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
        if (!name || !*name || NamesADescriptor(name)) return;
        m_length = 0;
        m_path[m_length++] = '/';
        if (name[0] != '/') {
            char directory[PATH_MAX];
            if (!getcwd(directory, sizeof directory) || !AppendAll(directory)) return Clear();
        }
        if (!AppendAll(name)) return Clear();
        m_path[m_length] = 0;
    }
    const char* Path() const { return m_path[0] ? m_path : nullptr; }

private:
    bool AppendAll(const char* text)
    {
        for (const char* start = text; *start;) {
            const char* end = std::strchr(start, '/');
            const size_t length = end ? static_cast<size_t>(end - start) : std::strlen(start);
            if (!AppendElement(start, length)) return false;
            start += length + (end ? 1 : 0);
        }
        return true;
    }
    // As Windows reads them: "." is nothing, ".." takes the last element away (never the root).
    bool AppendElement(const char* element, size_t length)
    {
        if (length == 0 || (length == 1 && element[0] == '.')) return true;
        if (length == 2 && element[0] == '.' && element[1] == '.') {
            while (m_length > 1 && m_path[m_length - 1] != '/') --m_length;
            if (m_length > 1) --m_length;
            return true;
        }
        const size_t separator = m_length > 1 ? 1 : 0;
        if (m_length + separator + length >= sizeof m_path) return false;
        if (separator) m_path[m_length++] = '/';
        std::memcpy(m_path + m_length, element, length);
        m_length += length;
        return true;
    }
    void Clear()
    {
        m_path[0] = 0;
        m_length = 0;
    }

    bool m_recorded;
    size_t m_length;
    char m_path[2 * PATH_MAX];
};

StartingPath g_startingPath;  // zero before any constructor runs: no constructor of its own

// Recorded as the process starts, while the current directory is still the starting one.
const bool g_startingPathRecorded = (g_startingPath.Record(), true);

bool ReadExecutablePath(Text8& path)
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
void StripDeletedMark(Text8& path)
{
    const size_t suffixLength = sizeof kDeletedSuffix - 1;
    struct stat status;
    if (path.size() > suffixLength &&
        std::strcmp(path.c_str() + path.size() - suffixLength, kDeletedSuffix) == 0 &&
        stat(kExecutableLink, &status) == 0 && status.st_nlink == 0)
        path.resize(path.size() - suffixLength);
}

bool ProgramPath(Text8& path)
{
    g_startingPath.Record();  // for a call made before the static objects were all made
    if (const char* started = g_startingPath.Path()) {
        path = started;
        return true;
    }
    if (!ReadExecutablePath(path)) return false;
    StripDeletedMark(path);
    return true;
}

}  // namespace

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size)
{
    if (module && module != GetModuleHandleW(nullptr)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    Text8 linuxPath;
    if (!ProgramPath(linuxPath)) {
        FailWithErrno();
        return 0;
    }
    const Text16 path = WindowsPathOf(linuxPath);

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
