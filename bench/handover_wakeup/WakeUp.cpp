// How soon a waiter goes on once the owner of a named mutex lets it go: the owner (a forked
// process) creates the mutex owned, the waiter blocks in WaitForSingleObject, and the owner
// then ends, is killed, or releases it. Figures in microseconds from the owner's last act to
// the waiter's return, over many trials, each with a fresh name; and, to compare, how soon the
// parent of a process that ends learns of it.
//
//   bench_handover_wakeup [trials]      (default 300)
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/linux/text/Names.h"
#include "platform/system/ScopedHandle.h"

namespace {

enum class Letting { Ends, IsKilled, Releases };

long long NowNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// What the owner and the waiter share: the moment the owner let go.
struct Shared {
    volatile long long letGo;
};

void ReadByte(int fd)
{
    char byte;
    while (read(fd, &byte, 1) < 0) {
    }
}

void WriteByte(int fd)
{
    const char byte = 1;
    while (write(fd, &byte, 1) < 0) {
    }
}

// One trial: the microseconds from the owner's letting go to the waiter's return, or -1.
double Trial(Letting letting, int serial, Shared* shared)
{
    const std::string nameBytes =
        "norbe-bench-" + std::to_string(getpid()) + "-" + std::to_string(serial);
    const std::u16string name = Utf16Of(nameBytes.c_str()).c_str();
    int ready[2], go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) return -1;
    const pid_t owner = fork();
    if (owner == 0) {
        const CKernelHandle mutex(CreateMutexW(nullptr, TRUE, name.c_str()));
        WriteByte(ready[1]);
        ReadByte(go[0]);
        usleep(2000);  // the waiter is blocked in its wait by now
        shared->letGo = NowNanoseconds();
        if (letting == Letting::Releases) {
            ReleaseMutex(mutex);
            pause();  // until killed
        }
        if (letting == Letting::IsKilled) pause();
        _exit(0);
    }
    ReadByte(ready[0]);
    const CKernelHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
    WriteByte(go[1]);
    if (letting == Letting::IsKilled) {
        // Killed by a helper process, so that this one can be waiting meanwhile.
        if (fork() == 0) {
            usleep(2000);
            shared->letGo = NowNanoseconds();
            kill(owner, SIGKILL);
            _exit(0);
        }
    }
    const DWORD result = WaitForSingleObject(mutex, INFINITE);
    const long long woke = NowNanoseconds();
    ReleaseMutex(mutex);
    kill(owner, SIGKILL);
    while (waitpid(-1, nullptr, 0) > 0) {
    }
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
    return result == WAIT_OBJECT_0 ? (woke - shared->letGo) / 1000.0 : -1;
}

// For comparison: the same end of a process as seen by its parent's waitpid, no mutex at all.
double ProcessEndTrial(Shared* shared)
{
    const pid_t child = fork();
    if (child == 0) {
        usleep(2000);
        shared->letGo = NowNanoseconds();
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return (NowNanoseconds() - shared->letGo) / 1000.0;
}

void RemoveDirectory(const char* path)
{
    if (DIR* directory = opendir(path)) {
        while (const dirent* entry = readdir(directory))
            if (entry->d_name[0] != '.') unlinkat(dirfd(directory), entry->d_name, 0);
        closedir(directory);
    }
    rmdir(path);
}

void Report(const char* label, std::vector<double> figures)
{
    std::sort(figures.begin(), figures.end());
    const auto at = [&figures](double quantile) {
        const size_t index = static_cast<size_t>(quantile * static_cast<double>(figures.size()));
        return figures[std::min(figures.size() - 1, index)];
    };
    std::printf("%-28s %6zu %10.1f %10.1f %10.1f %10.1f\n", label, figures.size(), at(0.5),
                at(0.99), figures.front(), figures.back());
}

}  // namespace

int main(int argc, char** argv)
{
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    // A runtime directory of the benchmark's own, removed at the end.
    char directory[] = "/tmp/norbe-bench-XXXXXX";
    if (!mkdtemp(directory)) return 1;
    setenv("XDG_RUNTIME_DIR", directory, 1);
    auto* shared = static_cast<Shared*>(
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));

    std::printf("wake-up of a waiter, microseconds\n");
    std::printf("%-28s %6s %10s %10s %10s %10s\n", "the owner", "trials", "median", "p99", "min",
                "max");
    const struct {
        const char* label;
        Letting letting;
    } modes[] = {
        {"ends", Letting::Ends},
        {"is killed", Letting::IsKilled},
        {"releases", Letting::Releases},
    };
    int serial = 0;
    for (const auto& mode : modes) {
        std::vector<double> figures;
        for (int i = 0; i < trials; ++i) {
            const double figure = Trial(mode.letting, serial++, shared);
            if (figure >= 0) figures.push_back(figure);
        }
        if (!figures.empty()) Report(mode.label, figures);
    }
    std::vector<double> figures;
    for (int i = 0; i < trials; ++i) figures.push_back(ProcessEndTrial(shared));
    Report("ends (its parent's waitpid)", figures);
    RemoveDirectory(directory);
    return 0;
}
