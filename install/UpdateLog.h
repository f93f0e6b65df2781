// The update log of a run: opened once, for the whole run, and readable by others meanwhile
// (a log viewer, the main program's support screen), so that no reader ever costs a line.
#pragma once

#include "install/InstallPaths.h"
#include "log/LogFile.h"

enum class LogStart {
    Afresh,     // a run with files to promote: the log is this run's record alone
    Appending,  // a run with nothing staged: the previous run's record stays
};

// Opens log at the install's log path. A sharing violation (another program holds the log
// without letting others write) is waited out within the run's retry budget; a log that cannot
// be opened at all is no reason to stop: the caller goes on without it.
bool OpenUpdateLog(CLogFile& log, const CInstallPaths& paths, LogStart start);
