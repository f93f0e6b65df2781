// One updater at a time per install. Two updaters that worked on one install together would
// delete what the other has just moved in; so each takes a lock of its own, named after the
// install directory, before it touches any file. The main program never sees this lock: the
// hand-over with it is the hand-over mutex alone.
#pragma once

#include "AfxString.h"

// The install lock while this process holds it; empty (null) at every other moment.
extern HANDLE g_hInstallLock;

// The lock's name for an install directory: ASCII letters count alike in either case (a Windows
// directory answers to every spelling), so two installs whose names differ only so merely take
// turns. Backslash-free, as a mutex name must be.
CString InstallLockName(const CString& installDirectory);

// Returns once no other updater holds the lock of this updater's install, and then holds it
// until ReleaseInstallLock or the end of the process (so a killed updater frees it at once). No
// time limit. Takes nothing when the install directory is unknown, and goes on unlocked when the
// lock cannot be made, as the update did before there was one.
void WaitForInstallLock();

// Gives the lock back; nothing when none is held.
void ReleaseInstallLock();
