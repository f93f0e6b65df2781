/*
 * File helpers for preparing, checking and clearing away benchmark samples. They report failure
 * through their results, as false, an empty string or "?", or pass over it silently, and throw
 * nothing of their own. MakeTempDirectory and RemoveTree pair up: the empty path of a failed
 * creation is accepted by the removal, which then does nothing. UsePrivateRuntimeDirectory builds
 * on both and must run before the programs that are to inherit its environment variable.
 */
#include "BenchFiles.h"

#include "FileDescriptor.h"

#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// nftw's callback. FTW_DP marks a directory whose contents were already visited, so rmdir finds it
// empty; returning 0 keeps the walk going even when a removal failed.
int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    if (type == FTW_DP)
        rmdir(path);
    else
        unlink(path);
    return 0;
}

}  // namespace

std::string FileSystemOf(const std::string& path)
{
    struct statfs info;
    if (statfs(path.c_str(), &info) != 0) return "?";
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x01021994: return "tmpfs";
    case 0xEF53: return "ext4";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    default: return "other";
    }
}

std::string MakeTempDirectory(const std::string& root, const char* prefix)
{
    // mkdtemp writes the unique name over the six X's in place, hence the writable string.
    std::string path = root + "/" + prefix + "-XXXXXX";
    return mkdtemp(&path[0]) ? path : std::string();
}

void RemoveTree(const std::string& path)
{
    // FTW_PHYS keeps the walk from following symbolic links: a link is removed, its target stays.
    if (!path.empty()) nftw(path.c_str(), RemoveEntry, 64, FTW_DEPTH | FTW_PHYS);
}

bool MakeDirectory(const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }

bool WriteWholeFile(const std::string& path, const std::string& bytes, int mode)
{
    FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (!file.IsValid()) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(file.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A short write is no failure, the loop goes on from done; stopping here leaves done below
        // the size, which makes the result false.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return file.Close() == 0 && done == bytes.size();
}

std::string ReadWholeFile(const std::string& path)
{
    std::string bytes;
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // An unreadable file and an empty one give the same result.
    if (!file.IsValid()) return bytes;
    char buffer[65536];
    ssize_t n;
    while ((n = read(file.Get(), buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(n));
    return bytes;
}

bool CopyWholeFile(const std::string& from, const std::string& to)
{
    struct stat status;
    if (stat(from.c_str(), &status) != 0) return false;
    // Keeps the permission bits, so a copied program stays executable, less what the umask takes
    // away.
    return WriteWholeFile(to, ReadWholeFile(from), static_cast<int>(status.st_mode & 0777));
}

void SyncFileSystemOf(const std::string& path)
{
    const FileDescriptor directory(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.IsValid()) syncfs(directory.Get());
}

std::string DiskDirectory(const std::string& fallback)
{
    const char* tmp = getenv("TMPDIR");
    // An unset TMPDIR becomes an empty candidate, which the test skips.
    for (const std::string& candidate : {std::string(tmp ? tmp : ""), std::string("/var/tmp"),
                                        std::string("/tmp")}) {
        struct stat status;
        if (!candidate.empty() && stat(candidate.c_str(), &status) == 0 &&
            S_ISDIR(status.st_mode) && FileSystemOf(candidate) != "tmpfs" &&
            access(candidate.c_str(), W_OK) == 0)
            return candidate;
    }
    return fallback;
}

namespace {

std::string& PrivateRuntimeDirectory()
{
    static std::string directory;
    return directory;
}

void RemovePrivateRuntimeDirectory() { RemoveTree(PrivateRuntimeDirectory()); }

}  // namespace

void UsePrivateRuntimeDirectory()
{
    // This call constructs the static string before atexit registers the handler; exit work runs
    // in reverse order, so the handler still finds the string alive.
    std::string& directory = PrivateRuntimeDirectory();
    if (!directory.empty()) return;
    directory = MakeTempDirectory("/tmp", "norbe-bench-runtime");  // mode 0700, as it must be
    if (directory.empty()) return;
    setenv("XDG_RUNTIME_DIR", directory.c_str(), 1);
    std::atexit(RemovePrivateRuntimeDirectory);
}
