// A large update on a sample install: NORBE_LOCK_FILES files staged, the main program among
// them, and the old version of every other one installed. Each file's contents name it and its
// version and differ in length from its neighbours', so a file that is not whole, or holds
// another's contents, shows.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "SampleInstall.h"

class LargeUpdate {
public:
    static const int kFileCount = NORBE_LOCK_FILES;

    LargeUpdate();

    const SampleInstall& Install() const { return m_install; }

    // A few are Cyrillic; index 0 is the main program.
    static CString NameOf(int index);

    // Once every updater run on it has ended: both of the below.
    ::testing::AssertionResult IsDone() const;
    // Every new file whole in the install directory and in no other place, nothing else left
    // in either directory (no lock file, no file set aside).
    ::testing::AssertionResult FilesAreDone() const;
    // The log whole, with one move line for each file and no failed move: one run did it all.
    ::testing::AssertionResult LogHasEachMoveOnce() const;

private:
    static std::string NewContents(int index);
    static std::string OldContents(int index);
    static bool HasOldVersion(int index) { return index % 2 == 0; }

    SampleInstall m_install;
};
