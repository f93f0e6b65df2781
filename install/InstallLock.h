// One updater at a time per install. Two updaters that worked on one install together would
// delete what the other has just moved in; so each takes the install directory's own lock
// (DirectoryLock.h) before it touches any file: the same lock for every account, session and
// spelling of the install's path. The main program never sees this lock: the hand-over with it
// is the hand-over mutex alone.
#pragma once

#include "install/InstallPaths.h"

// Returns once no other updater holds the lock of this updater's install, and then holds it
// until ReleaseInstallLock or the end of the process (so a killed updater frees it at once). No
// time limit. Takes nothing when the install directory is unknown, and goes on unlocked when the
// lock cannot be had, as the update did before there was one.
void WaitForInstallLock(const CInstallPaths& paths);

// Gives the lock back; nothing when none is held.
void ReleaseInstallLock();
