// This program's command line and the programs it starts.
#pragma once

#include "platform/classlib/AfxString.h"

// Whether text occurs anywhere in the process's command line: case-sensitive, with no regard to
// word boundaries or quoting.
bool CommandLineContains(LPCWSTR text);

// Starts image with the whole command line and lets it go: no wait, and its handles are closed
// at once. FALSE, with the system's last error, when it could not be started.
BOOL StartProgram(LPCWSTR image, CString commandLine);
