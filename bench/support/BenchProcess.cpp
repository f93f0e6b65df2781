/*
 * Starts a program with posix_spawn and reaps it with wait4, which hands back the wait status and
 * the child's resource usage in one call.
 */
#include "BenchProcess.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

double Now()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

ChildRun RunChild(const std::vector<std::string>& argv)
{
    ChildRun run;
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    const double start = Now();
    pid_t pid;
    // No PATH search happens here, so argv[0] must be a path; on failure the caller gets the
    // defaults, started false and exitStatus -1.
    if (posix_spawn(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0)
        return run;
    struct rusage usage = {};
    int status = 0;
    while (wait4(pid, &status, 0, &usage) < 0) {
    }
    run.seconds = Now() - start;
    run.started = true;
    run.exitStatus = status;
    run.peakKiB = usage.ru_maxrss;
    return run;
}
