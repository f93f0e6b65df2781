// What the install and its update directory hold, as far as the run's course depends on it.
#pragma once

#include "install/InstallPaths.h"

// Whether the install directory or the update directory holds a main program: otherwise the
// updater was started from somewhere that is no install, and touches nothing.
bool IsAnInstall(const CInstallPaths& paths);

// Whether the update directory holds a file to promote: anything but sub-directories and the
// updater itself.
bool HasStagedFiles(const CInstallPaths& paths);

// Whether the entry of the update directory called name is the updater itself: its name as
// the module path gives it, code unit by code unit, or the same file under another spelling of
// the name (a file system that ignores letter case lists it as it was created).
bool IsTheUpdater(const CInstallPaths& paths, LPCWSTR name);
