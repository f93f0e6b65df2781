// What must hold of a 1,000-file update however its runs were cut short.
#pragma once

#include <gtest/gtest.h>

#include <set>

#include "InterruptibleUpdate.h"

// The files as the runs left them; Check fails on the first fault it finds.
struct UpdateState {
    std::set<int> promoted;  // new versions in the install directory
    std::set<int> staged;    // new versions still in the update directory
};
::testing::AssertionResult CheckFiles(const InterruptibleUpdate& update, UpdateState& state);

// The log of the last run: only whole lines, CR LF ended, each of the four forms with a
// timestamp; what its move lines name.
struct LogState {
    int lines = 0;
    std::set<int> moved;
};
::testing::AssertionResult CheckLog(const InterruptibleUpdate& update, LogState& log);
