// Whether a file may be started as a program, where the file itself says so.
#pragma once

#include "platform/classlib/AfxString.h"

// Linux: its execute bits (on or off for everyone who may read it). Windows lets the name and
// the contents decide, so there it changes nothing.
bool SetExecutable(const CString& path, bool executable);
