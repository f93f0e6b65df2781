// What must hold of a large update however its runs were cut short.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "InterruptibleUpdate.h"

// The files as the runs left them.
struct UpdateState {
    std::set<int> promoted;  // new versions in the install directory
    std::set<int> staged;    // new versions still in the update directory
    int oldInstalled = 0;    // old versions still in the install directory
    // Entries of either directory that are none of the sample's files, the log, the update
    // directory or the updater: a temporary or set-aside name, say.
    std::vector<CString> leftovers;
};

// A killed run may leave a name of its own that the next run clears up; a run that ended may not.
enum class Leftovers { Allowed, AreDamage };

// Fails on the first fault it finds: a new file not whole, or in both directories or neither; an
// installed file neither its old nor its new version; no main program in the install directory;
// a leftover where they are damage.
::testing::AssertionResult CheckFiles(const InterruptibleUpdate& update, UpdateState& state,
                                      Leftovers leftovers);

// The log of the last run: only whole lines, CR LF ended, each of the log's forms with a
// timestamp; what its move lines name.
struct LogState {
    int lines = 0;
    std::set<int> moved;
};
::testing::AssertionResult CheckLog(const InterruptibleUpdate& update, LogState& log);
