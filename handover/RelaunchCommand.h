// What the relaunch starts: the main program's image and its command line.
#pragma once

#include "install/InstallPaths.h"
#include "platform/classlib/AfxString.h"

// The main executable to start, or empty when the install directory is unknown (or the updater
// has none above it): a bare file name would be found in whatever the current directory is.
CString MainProgramImage(const CInstallPaths& paths);

// The image as CreateProcessW takes it at any length: from MAX_PATH units on in the extended
// form (LongPath.h), which Windows takes for the image (not for the current directory, which the
// start inherits: one of MAX_PATH units or more fails any start there). Wine 8 starts no image
// of MAX_PATH units or more in any form (it copies the image's path into a MAX_PATH buffer of
// its own) and fails such a start with 2, which the log then records.
CString RelaunchImage(const CString& mainExecutablePath);

// The main program's command line: its path as LaunchPathOf gives it, a blank and "--Restart".
// The plain path at any length: with the image given apart, CreateProcessW neither searches for
// the command line's first word nor limits it (it does both only without an image), so the main
// program sees the path as the install has it.
CString RelaunchCommandLine(const CString& mainExecutablePath);
