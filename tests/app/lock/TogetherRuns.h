// Updaters of one install started together, each in its own way: through another spelling of
// the install's path, as another account, with another runtime directory. Whatever the way, they
// must take turns, or the one deletes and moves what the other has just moved in.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "LargeUpdate.h"

// One start of the updater: the program started (the updater itself, or a program that starts
// it in turn) and the whole command line.
struct UpdaterStart {
    CString image;
    CString commandLine;
};

// The updater at path, started by itself.
UpdaterStart UpdaterAt(const CString& path);

// Starts them all at once and waits for every one; then the update must be done
// (LargeUpdate::IsDone), and every start must have ended with 0, so that a start that never
// reached the updater does not pass for a turn taken. Fails as well when one did not start, or
// did not end within five minutes (a hang).
::testing::AssertionResult RunTogetherLosingNothing(const LargeUpdate& update,
                                                    const std::vector<UpdaterStart>& starts);

// One way of starting two updaters on an install, keeping what it made for them (a link, a
// drive letter, runtime directories) until it goes.
class TwoWays {
public:
    virtual ~TwoWays() = default;
    // The two starts for install; none, with the reason in whyNot, where this system cannot do it.
    virtual std::vector<UpdaterStart> StartsFor(const SampleInstall& install,
                                                std::string& whyNot) = 0;
};

struct TwoWaysRow {
    const char* name;  // as the test's name shows it
    std::unique_ptr<TwoWays> (*make)();
};
inline void PrintTo(const TwoWaysRow& row, std::ostream* out) { *out << row.name; }

// The rows of this system (linux/, win32/).
std::vector<TwoWaysRow> TwoWaysOfThisSystem();
