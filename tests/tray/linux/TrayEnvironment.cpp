#include "TrayEnvironment.h"

#include <cstdlib>

void SetEnvironment(const char* name, const char* value)
{
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

CString PathOfLinuxPath(const std::string& path)
{
    CString windowsPath;
    for (char c : path) windowsPath += static_cast<WCHAR>(c == '/' ? '\\' : c);
    return windowsPath;
}

// Our icon window is named after the tip.
std::string DockedIconWindowName() { return "Telmaro - Update"; }

// Our icons need no desktop process.
void StartDesktopOnDisplay() {}
