// Lists a directory of N files with FindFirstFileW / FindNextFileW and moves each entry out with
// MoveFileW as it is listed, in each root given. Prints the time of the listing and moving,
// whether every entry was met exactly once, and the growth of peak memory over a run of 10 files.
//
//   bench_list_while_moving [N [root...]]
//   (defaults: 100000; a disk directory ($TMPDIR or /tmp unless it is a tmpfs, else the build
//   tree) and /dev/shm)
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/text/Names.h"
#include "platform/system/SystemApi.h"

namespace {

constexpr long kTmpfsMagic = 0x01021994;

// A path that statfs cannot examine counts as not being on tmpfs, so main leaves out a /dev/shm
// that does not exist.
bool IsTmpfs(const std::string& path)
{
    struct statfs info;
    return statfs(path.c_str(), &info) == 0 && info.f_type == kTmpfsMagic;
}

const char* FileSystemOf(const std::string& path)
{
    struct statfs info;
    if (statfs(path.c_str(), &info) != 0) return "?";
    switch (info.f_type) {
    case kTmpfsMagic: return "tmpfs";
    case 0xEF53: return "ext4";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    default: return "other";
    }
}

// Reads VmHWM, the kernel's high-water mark of resident memory. It does not fall when memory is
// freed, so the difference of two readings shows only growth beyond the earlier peak. Gives -1
// when the figure cannot be read.
long PeakResidentKiB()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    std::fclose(status);
    return kib;
}

// Callback for nftw. With FTW_DEPTH a directory comes as FTW_DP after its contents, so rmdir finds
// it already emptied. Returning 0 keeps the walk going even when one removal fails.
int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    if (type == FTW_DP)
        rmdir(path);
    else
        unlink(path);
    return 0;
}

struct Run {
    double seconds = 0;
    long moved = 0;
    long failed = 0;
    long leftBehind = 0;
    // Stays false when the working directory could not be made, so such a run is reported as
    // WRONG.
    bool ok = false;
};

long CountEntries(const std::string& directory)
{
    long count = 0;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((WindowsPathOf(directory.c_str()) + u"\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return 0;
    // The directory attribute also filters out the "." and ".." entries.
    do
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
    while (FindNextFileW(search, &data));
    FindClose(search);
    return count;
}

// Fills a fresh directory with count empty files, moves them to its sibling during a single
// search, then counts both sides and removes everything. Both directories share one base, so each
// move stays within one file system.
Run ListWhileMoving(const std::string& root, long count)
{
    Run run;
    std::string base = root + "/norbe-bench-XXXXXX";
    if (!mkdtemp(&base[0])) return run;
    const std::string from = base + "/update", to = base + "/install";
    mkdir(from.c_str(), 0755);
    mkdir(to.c_str(), 0755);
    const int directory = open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    char name[32];
    for (long i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "file-%07ld.dat", i);
        // A file that cannot be created is not reported here; it shows later as moved falling
        // short of count.
        const int fd = openat(directory, name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) close(fd);
    }
    close(directory);

    const std::u16string source = (WindowsPathOf(from.c_str()) + u"\\").c_str();
    const std::u16string destination = (WindowsPathOf(to.c_str()) + u"\\").c_str();
    // The clock starts after the files are made and stops before the recount, so neither is in the
    // figure.
    const auto start = std::chrono::steady_clock::now();
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((source + u"*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // In a do-while, continue goes to the condition, so the search still advances.
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            // A name met twice would fail here: its file has already gone.
            const std::u16string name = data.cFileName;
            if (MoveFileW((source + name).c_str(), (destination + name).c_str()))
                ++run.moved;
            else
                ++run.failed;
        } while (FindNextFileW(search, &data));
        FindClose(search);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.leftBehind = CountEntries(from);
    // A skipped entry shows in leftBehind, a repeated one in failed. For 10 files, ok needs 10
    // moved, 0 failed, 0 left and 10 found in the destination.
    run.ok = run.moved == count && run.failed == 0 && run.leftBehind == 0 &&
             CountEntries(to) == count;
    nftw(base.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    return run;
}

void Report(const std::string& root, long count)
{
    const char* kind = FileSystemOf(root);
    // The peak belongs to the whole process, so a later root that needs no more memory than an
    // earlier one shows +0.
    const long peakBefore = PeakResidentKiB();
    const Run run = ListWhileMoving(root, count);
    const long peakAfter = PeakResidentKiB();
    std::printf("%-6s %-24s %ld files listed and moved in %.2f s (%.0f files/s); moved %ld, "
                "failed %ld, left %ld: %s; peak memory +%ld KiB\n",
                kind, root.c_str(), count, run.seconds, run.seconds > 0 ? count / run.seconds : 0,
                run.moved, run.failed, run.leftBehind, run.ok ? "each entry once" : "WRONG",
                peakAfter - peakBefore);
}

std::string DefaultDiskRoot()
{
    const char* tmp = getenv("TMPDIR");
    const std::string candidates[] = {tmp && *tmp ? tmp : "/tmp", NORBE_BENCH_BUILD_DIR};
    for (const std::string& candidate : candidates)
        if (!IsTmpfs(candidate)) return candidate;
    return std::string();
}

}  // namespace

int main(int argc, char** argv)
{
    const long count = argc > 1 ? std::atol(argv[1]) : 100000;
    // With fewer than two arguments both ends are argv + argc, which gives an empty list. With
    // "1000 /a /b", argc is 4 and the range holds /a and /b.
    std::vector<std::string> roots(argv + (argc > 2 ? 2 : argc), argv + argc);
    if (roots.empty()) {
        if (!DefaultDiskRoot().empty()) roots.push_back(DefaultDiskRoot());
        if (IsTmpfs("/dev/shm")) roots.push_back("/dev/shm");
    }
    if (roots.empty()) return 1;
    std::printf("warm-up run of 10 files (the memory base):\n");
    // Takes the one-time memory costs first, so that the growth printed for the full runs comes
    // from the number of files.
    Report(roots[0], 10);
    for (const std::string& root : roots) Report(root, count);
    return 0;
}
