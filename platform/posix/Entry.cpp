// The process entry on Linux: straight into the class library's main routine. The tray's
// connection to the X server is begun first, on a thread of its own, so that it is made while
// the program waits for its starter instead of after.
#include "AfxWinApp.h"
#include "SystemTray.h"

int main()
{
    BeginTrayConnection();
    return AfxWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), 1);
}
