// What the relaunch starts: the main program's image and its command line.
#pragma once

#include "AfxString.h"
#include "install/InstallPaths.h"

// The main executable to start, or empty when the install directory is unknown (or the updater
// has none above it): a bare file name would be found in whatever the current directory is.
CString MainProgramImage(const CInstallPaths& paths);

// The main program's command line: its path as LaunchPathOf gives it, a blank and "--Restart".
CString RelaunchCommandLine(const CString& mainExecutablePath);
