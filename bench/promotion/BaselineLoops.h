// The three loops the promotion is measured against, both over the same listing as the updater's
// (getdents64 into a 64 KiB buffer, every name of the update directory but the updater's own and
// sub-directories), both on whole paths as the updater names its files:
//  - bare renames: one non-replacing rename per file, nothing else: the floor;
//  - same calls: per file exactly the calls the promotion must make: unlink of the destination,
//    the non-replacing rename, a clock reading turned into local time, and one write of the log
//    line (the move line, in UTF-8) to a log opened once at its end;
//  - same calls with the checks: the same, with the destination's deletion made as a deletion
//    with Windows' rules makes it: the file opened (never through a link), its status read (a
//    read-only file and a directory are refused, which unlink would not refuse or would remove),
//    an exclusive lock asked for without waiting (refused while any handle holds the file), the
//    unlink under that lock, the close. It shows what those rules cost in system calls.
// Each gives the seconds it took, from opening the directory to closing the log.
#pragma once

#include <string>

#include "SampleUpdate.h"

double BareRenames(const SampleUpdate& sample, const std::string& ownName);
double SameCalls(const SampleUpdate& sample, const std::string& ownName);
double SameCallsWithChecks(const SampleUpdate& sample, const std::string& ownName);
