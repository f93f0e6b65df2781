// The log a run should leave for what a sample install stages, to compare with LogIs.
#pragma once

#include <vector>

#include "SampleInstall.h"

// A staged file whose move fails, and the system's code the log gives for it.
struct FailedMove {
    LPCWSTR name;
    int code;
};

// The messages, in the order the updater works: the main program first (its deletion line, then
// its move line), then every other staged file in listing order; sub-directories and the updater
// itself stay unlogged. Read before the run, from what is staged and installed then. The
// deletion's error is 2 for a main program that was not installed, else the code of its failed
// replacement.
std::vector<CString> ExpectedLog(const SampleInstall& sample,
                                 const std::vector<FailedMove>& failures = {});
