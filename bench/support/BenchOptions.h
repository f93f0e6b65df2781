// The command line of the benchmarks that run an update of several sizes in several roots:
//   [--runs R] [--sizes N,N,...] [root...]
#pragma once

#include <string>
#include <vector>

struct SizedRuns {
    int runs = 0;
    std::vector<long> sizes;
    std::vector<std::string> roots;  // /dev/shm and a disk directory when none is named
};

// The options given, the defaults' values for those that are not; diskFallback is the disk
// directory when no other is found (DiskDirectory in BenchFiles.h).
SizedRuns SizedRunsOf(int argc, char** argv, SizedRuns defaults, const std::string& diskFallback);
