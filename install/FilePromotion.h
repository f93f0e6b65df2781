// Second phase of the update: every other new file of the update directory takes the place of
// its namesake in the install directory, and each move is logged.
#pragma once

#include "install/InstallPaths.h"
#include "log/LogFile.h"

// log is null when the log could not be opened.
void PromoteNewFiles(const CInstallPaths& paths, CLogFile* log);
