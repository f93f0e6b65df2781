#include "TrayEnvironment.h"

// The process's environment, which Wine also hands to the Linux programs it starts.
void SetEnvironment(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

// Wine's drive Z: is the Linux root.
CString PathOfLinuxPath(const std::string& path)
{
    CString windowsPath = TEXT("Z:");
    for (char c : path) windowsPath += static_cast<WCHAR>(c == '/' ? '\\' : c);
    return windowsPath;
}

// Wine's explorer docks an unnamed window of its own; the tip is its tooltip.
std::string DockedIconWindowName() { return ""; }

// Wine's icons go to the tray of its desktop process (explorer.exe), which the first program
// that needs it starts with that program's environment: started now, it has the test display.
void StartDesktopOnDisplay() { GetDesktopWindow(); }
