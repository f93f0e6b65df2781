// Child processes timed from their start to their end, with their peak memory.
#pragma once

#include <string>
#include <vector>

struct ChildRun {
    bool started = false;
    int exitStatus = -1;   // the wait status, as waitpid gives it
    double seconds = 0;    // from just before the start to the reaped end
    long peakKiB = 0;      // ru_maxrss of the child
};

// Runs argv[0] with these arguments (and this process's environment) and waits for it.
ChildRun RunChild(const std::vector<std::string>& argv);

// Seconds on the monotonic clock.
double Now();
