/*
 * Turns a benchmark's command line into its runs, sizes and roots, starting from the caller's
 * defaults and overwriting what is named.
 */
#include "BenchOptions.h"

#include <cstdlib>
#include <cstring>

#include "BenchFiles.h"

SizedRuns SizedRunsOf(int argc, char** argv, SizedRuns defaults, const std::string& diskFallback)
{
    SizedRuns options = defaults;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            options.runs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
            // The list replaces the default sizes: "10,20" gives just 10 and 20. strtok cuts the
            // argument up in place.
            options.sizes.clear();
            for (char* size = std::strtok(argv[++i], ","); size; size = std::strtok(nullptr, ","))
                options.sizes.push_back(std::atol(size));
        } else {
            options.roots.push_back(argv[i]);
        }
    }
    if (options.roots.empty()) options.roots = {"/dev/shm", DiskDirectory(diskFallback)};
    return options;
}
