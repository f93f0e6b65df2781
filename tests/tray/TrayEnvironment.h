// What the real-tray tests do differently per build.
#pragma once

#include <string>

#include "platform/classlib/AfxString.h"

// Sets a variable of this process's environment, or removes it for a null value; the programs
// the test starts inherit it.
void SetEnvironment(const char* name, const char* value);

// A Linux path as this build's programs name it.
CString PathOfLinuxPath(const std::string& path);

// The name a docked icon's X window carries.
std::string DockedIconWindowName();

// Starts the system's desktop, if it needs one, on the display of the environment.
void StartDesktopOnDisplay();
