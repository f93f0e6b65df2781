// The process entry on Windows (GUI subsystem, wide command line).
#include "platform/classlib/AfxWinApp.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show)
{
    return AfxWinMain(instance, previous, commandLine, show);
}
