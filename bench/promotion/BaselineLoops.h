// The two loops the promotion is measured against, both over the same listing as the updater's
// (getdents64 into a 64 KiB buffer, every name of the update directory but the updater's own and
// sub-directories), both on whole paths as the updater names its files:
//  - bare renames: one non-replacing rename per file, nothing else: the floor;
//  - same calls: per file exactly the calls the promotion must make: unlink of the destination,
//    the non-replacing rename, a clock reading turned into local time, and one write of the log
//    line (the move line, in UTF-8) to a log opened once at its end;
//  - same calls and a look: the same, with an lstat of the destination before its unlink, the
//    one call more that a deletion with Windows' rules makes (it refuses a link to a directory
//    and a read-only file, which unlink would remove). It shows what those rules cost.
// Each gives the seconds it took, from opening the directory to closing the log.
#pragma once

#include <string>

#include "SampleUpdate.h"

double BareRenames(const SampleUpdate& sample, const std::string& ownName);
double SameCalls(const SampleUpdate& sample, const std::string& ownName);
double SameCallsAndLook(const SampleUpdate& sample, const std::string& ownName);
