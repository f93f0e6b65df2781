// A large update in a temporary directory (NORBE_KILL_FILES files), for runs of the updater that
// are cut short: install\ with the old versions of every other file, install\update\ with the
// updater and the new files. Each file's contents name the file and its version and differ in
// length from its neighbours', so a file that is not whole, or holds another's contents, shows.
// One of the files is the main program, old and new, written halfway through, so that it is
// neither first nor last in any listing that follows the order of creation.
#pragma once

#include <string>

#include "TestFiles.h"

struct InterruptedRun {
    bool started = false;  // and watched
    bool killed = false;   // false: it had ended by itself
    int stepsSeen = 0;     // when the kill was sent, or all of them when it ended by itself
};

class InterruptibleUpdate {
public:
    static const int kFileCount = NORBE_KILL_FILES;
    static const int kMainProgramIndex = 0;

    InterruptibleUpdate();

    const CString& InstallDir() const { return m_install; }
    const CString& UpdateDir() const { return m_update; }
    const CString& UpdaterName() const { return m_updaterName; }
    CString LogPath() const { return m_install + TEXT("update_telmaro.log"); }

    // A few are Cyrillic, so that log lines vary in bytes; kMainProgramIndex is "Telmaro.exe".
    static CString NameOf(int index);
    static std::string NewContents(int index);
    static std::string OldContents(int index);
    static bool HasOldVersion(int index) { return index % 2 == 0; }

    // Runs the updater and kills it once at least steps of its steps are seen (0: at once),
    // unless it has ended by then (ProgressWatch says what a step is).
    InterruptedRun RunAndKill(int steps) const;
    // Runs the updater to its end; false when it did not end in a minute.
    bool RunToEnd() const;
    // Starts the updater count times at once and waits for all; false when one did not start,
    // or not all had ended in a minute.
    bool RunTogether(int count) const;

private:
    TempDir m_root;
    CString m_install;
    CString m_update;
    CString m_updaterName;
};
