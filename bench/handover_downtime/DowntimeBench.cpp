// The main program's downtime in an update: from the end of the main program that hands over to
// the updater, to the return of the relaunched main program's wait for the updater's end.
//
// A sample install in root: app/Telmaro.exe (the stand-in main program) and app/update/ with the
// updater, a new stand-in and nine data files (a 10-file update). The installed stand-in is
// started with "--update --linger=MS": it ends MS milliseconds after it has started the updater,
// as a real main program takes a moment to close its windows and files. This process is the
// subreaper of what it starts, so the ends of the main program and of the updater both reach it
// as SIGCHLD; the relaunched stand-in's records in app/standin.log reach it through inotify. Each is noted as it happens, so the
// figures hold the latency of those notifications (some microseconds), nothing else.
//
//   bench_handover_downtime [--runs R] [--linger MS] [root]   (defaults: 50 runs, 0 ms, /dev/shm)
//
// Goals: under 2 ms on tmpfs, under 5 ms on a disk (where the flushes that keep the update through
// a power cut count too).
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "BenchProcess.h"
#include "BenchTable.h"
#include "FileDescriptor.h"
#include "SampleUpdate.h"

extern char** environ;

namespace {

constexpr double kGoalSecondsInMemory = 0.002;
constexpr double kGoalSecondsOnDisk = 0.005;
constexpr int kGiveUpMilliseconds = 10000;

struct Options {
    int runs = 50;
    int lingerMilliseconds = 0;
    std::string root = "/dev/shm";
};

Options OptionsOf(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            options.runs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--linger") == 0 && i + 1 < argc)
            options.lingerMilliseconds = std::atoi(argv[++i]);
        else
            options.root = argv[i];
    }
    return options;
}

// When each step of one hand-over was seen; 0 when it was not. The updater's end is not seen when
// it comes before the main program has quite ended: the main program's reaper thread takes it.
struct Moments {
    double mainProgramEnded = 0;
    double updaterEnded = 0;
    double relaunchedStarted = 0;
    double relaunchedWaitReturned = 0;
    double relaunchedEnded = 0;
};

// Reads the records added to the stand-ins' log since offset and notes those of a process other
// than the first stand-in (the relaunched one).
void NoteRecords(const std::string& log, size_t& offset, pid_t first, Moments& moments,
                 pid_t& relaunched)
{
    const std::string text = ReadWholeFile(log);
    size_t end;
    while ((end = text.find('\n', offset)) != std::string::npos) {
        const std::string line = text.substr(offset, end - offset);
        offset = end + 1;
        int pid = 0;
        char event[32] = {};
        if (std::sscanf(line.c_str(), "%*u %d %31s", &pid, event) != 2 || pid == first) continue;
        relaunched = pid;
        double& moment = std::strcmp(event, "start") == 0        ? moments.relaunchedStarted
                         : std::strcmp(event, "wait-ended") == 0 ? moments.relaunchedWaitReturned
                         : std::strcmp(event, "end") == 0        ? moments.relaunchedEnded
                                                                 : moments.relaunchedEnded;
        if (moment == 0) moment = Now();
    }
}

bool MakeInstall(const std::string& root, SampleUpdate& sample)
{
    SampleContents contents;
    contents.newFiles = 9;
    contents.oldVersions = true;
    contents.updater = NORBE_PATH;
    sample = MakeSampleUpdate(root, contents);
    return !sample.base.empty() &&
           CopyWholeFile(NORBE_STANDIN_PATH, sample.install + "/Telmaro.exe") &&
           CopyWholeFile(NORBE_STANDIN_PATH, sample.update + "/Telmaro.exe");
}

// Reaps every child that has ended: the main program, which this process started, the updater,
// which became this process's when the main program ended, or the relaunched stand-in, once the
// updater has ended too. The relaunched stand-in is told apart by its records, which must have
// been read first: it writes them before it ends. False once no child is left.
bool NoteEnds(pid_t mainProgram, pid_t relaunched, Moments& moments)
{
    siginfo_t ended;
    for (;;) {
        ended.si_pid = 0;
        if (waitid(P_ALL, 0, &ended, WEXITED | WNOHANG) != 0) return errno != ECHILD;
        if (ended.si_pid == 0) return true;
        if (ended.si_pid == mainProgram)
            moments.mainProgramEnded = Now();
        else if (ended.si_pid != relaunched)
            moments.updaterEnded = Now();
    }
}

// One hand-over; false when it did not complete. It is over once every process it started has
// ended (the updater may end after the relaunched program, while its tray icon goes), so that no
// end is taken for one of the next hand-over's.
bool HandOver(const std::string& root, int lingerMilliseconds, const FileDescriptor& childEnds,
              Moments& moments)
{
    SampleUpdate sample;
    if (!MakeInstall(root, sample)) return false;
    const std::string log = sample.install + "/standin.log";
    const FileDescriptor changes(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    inotify_add_watch(changes.Get(), sample.install.c_str(), IN_MODIFY);

    std::string program = sample.install + "/Telmaro.exe";
    char update[] = "--update";
    std::string linger = "--linger=" + std::to_string(lingerMilliseconds);
    char* arguments[] = {&program[0], update, &linger[0], nullptr};
    // The children start with the usual signal mask, not this process's.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid;
    bool done = false;
    if (posix_spawn(&pid, arguments[0], nullptr, &attributes, arguments, environ) == 0) {
        size_t offset = 0;
        pid_t relaunched = 0;
        bool childrenLeft = true;
        while (!done) {
            pollfd ready[2] = {{childEnds.Get(), POLLIN, 0}, {changes.Get(), POLLIN, 0}};
            if (poll(ready, 2, kGiveUpMilliseconds) <= 0) break;
            if (ready[1].revents & POLLIN) {
                char events[4096];
                while (read(changes.Get(), events, sizeof events) > 0) {
                }
                NoteRecords(log, offset, pid, moments, relaunched);
            }
            if (ready[0].revents & POLLIN) {
                signalfd_siginfo signal;
                while (read(childEnds.Get(), &signal, sizeof signal) > 0) {
                }
                NoteRecords(log, offset, pid, moments, relaunched);
                childrenLeft = NoteEnds(pid, relaunched, moments);
            }
            done = moments.mainProgramEnded != 0 && moments.relaunchedEnded != 0 && !childrenLeft;
        }
    }
    posix_spawnattr_destroy(&attributes);
    RemoveTree(sample.base);
    return done && moments.relaunchedWaitReturned != 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = OptionsOf(argc, argv);
    UsePrivateRuntimeDirectory();
    PrintHeader();
    // Every end of a child, or of an orphan of one, comes here as SIGCHLD.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    sigset_t childEnd;
    sigemptyset(&childEnd);
    sigaddset(&childEnd, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childEnd, nullptr);
    const FileDescriptor childEnds(signalfd(-1, &childEnd, SFD_CLOEXEC | SFD_NONBLOCK));

    std::vector<double> downtime, updaterRun, relaunchedStart;
    int failed = 0;
    int updaterEndsUnseen = 0;
    for (int run = 0; run < options.runs; ++run) {
        Moments moments;
        if (!HandOver(options.root, options.lingerMilliseconds, childEnds, moments)) {
            ++failed;
            continue;
        }
        downtime.push_back(moments.relaunchedWaitReturned - moments.mainProgramEnded);
        if (moments.updaterEnded != 0)
            updaterRun.push_back(moments.updaterEnded - moments.mainProgramEnded);
        else
            ++updaterEndsUnseen;
        relaunchedStart.push_back(moments.relaunchedStarted - moments.mainProgramEnded);
    }
    if (failed)
        std::fprintf(stderr, "%d of %d hand-overs did not complete\n", failed, options.runs);
    if (updaterEndsUnseen)
        std::fprintf(stderr, "%d of %d updaters ended before the main program had ended\n",
                     updaterEndsUnseen, options.runs);
    Row row;
    row.measure = "main program's downtime, 10-file update";
    if (options.lingerMilliseconds)
        row.measure +=
            ", main program ending in " + std::to_string(options.lingerMilliseconds) + " ms";
    const std::string fileSystem = FileSystemOf(options.root);
    const bool inMemory = fileSystem == "tmpfs";
    const double goal = inMemory ? kGoalSecondsInMemory : kGoalSecondsOnDisk;
    row.on = fileSystem + " (" + options.root + ")";
    row.figure = Milliseconds(Median(downtime));
    row.baseline = "from the same end: the updater ended " + Milliseconds(Median(updaterRun)) +
                   ", the relaunched program started " + Milliseconds(Median(relaunchedStart));
    row.goal = inMemory ? "< 2 ms median" : "< 5 ms median";
    row.met = !downtime.empty() && Median(downtime) < goal;
    PrintRow(row);
    return failed ? 1 : 0;
}
