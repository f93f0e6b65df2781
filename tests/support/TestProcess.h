// Starting programs from tests and waiting for them.
#pragma once

#include "platform/classlib/AfxString.h"

// A path of the build, as CMake gives it, in the backslash form of the system services.
CString BuildPath(const char* path);
// The built updater.
CString NorbeExecutable();

struct ProgramResult {
    bool started = false;
    bool finished = false;  // false: still running after the time-out (then it was killed)
    DWORD exitCode = 0;
};

// Runs image with the whole command line and waits for it.
ProgramResult RunProgram(const CString& image, const CString& commandLine,
                         DWORD timeoutMilliseconds = 60000);

// Sets (or, for null, removes) a variable of this process's environment, which started programs
// inherit.
void SetEnvironment(const char* name, const char* value);
