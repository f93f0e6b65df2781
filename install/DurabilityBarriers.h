// The two barriers of an update against a power loss: the staged files on disk before anything
// is deleted, and the install directory's new entries on disk before the main program is told.
#pragma once

#include "install/InstallPaths.h"

// The staged files are complete once the main program has handed over, so they are made durable
// as the updater starts, while the main program ends: outside the time the install has no main
// program running. A run that meets another updater's lock makes them durable again once it
// has the lock (InstallLock.h). Nothing when nothing is staged.
void MakeStagedFilesDurable(const CInstallPaths& paths);
void MakePromotedFilesDurable(const CInstallPaths& paths);
