// The watch of a new main program that is to confirm its update: until it confirms, ends, or
// has run for the window it asked for.
#pragma once

#include "install/InstallPaths.h"

enum class WatchOutcome {
    Confirmed,         // the update stands
    OutlivedWindow,    // still running at the window's end: the update stands as well
    EndedUnconfirmed,  // the update is to be undone
};

// process is the relaunched main program's (null when its start failed: that counts as an end
// with the exit code 0xFFFFFFFF). exitCode is set for EndedUnconfirmed.
WatchOutcome WatchNewMainProgram(const CInstallPaths& paths, HANDLE process, DWORD seconds,
                                 DWORD& exitCode);
