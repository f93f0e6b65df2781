// First phase of the update: the new main program takes the old one's place, before any other
// file and in one step, so that the install never lacks a main program, not even after a kill or
// a power cut in the middle of the update. The log records it as the old program's deletion
// and the new one's move.
#pragma once

#include "install/InstallPaths.h"
#include "log/LogFile.h"

// log is null when the log could not be opened.
void RemoveOldProgram(const CInstallPaths& paths, CLogFile* log);
