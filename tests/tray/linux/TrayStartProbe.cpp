// A program that uses the notification area and is not linked to the X library itself, so that
// the test can see when the layer loads it and whether that reaches a server:
//   tray_start_probe loads       waits, without a window or icon, until the X library is loaded
//                                (exit 0; 5 if it never is), then removes an icon it never showed,
//                                which must fail as for an icon not shown (6 otherwise)
//   tray_start_probe add         adds an icon, whatever comes of it, and ends
//   tray_start_probe unsupported adds an icon twice; exit 0 when both fail at once as without the
//                                library (ERROR_NOT_SUPPORTED), else 7
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

#include "platform/system/SystemApi.h"

namespace {

bool XLibraryLoaded()
{
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library) dlclose(library);
    return library != nullptr;
}

bool AwaitXLibrary()
{
    for (int i = 0; i < 1000; ++i) {
        if (XLibraryLoaded()) return true;
        usleep(20000);
    }
    return false;
}

BOOL Send(DWORD message)
{
    NOTIFYICONDATAW record = {};
    record.cbSize = sizeof(record);
    record.uID = 1;
    SetLastError(0);
    return Shell_NotifyIconW(message, &record);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    if (std::strcmp(argv[1], "loads") == 0) {
        if (!AwaitXLibrary()) return 5;
        return !Send(NIM_DELETE) && GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : 6;
    }
    if (std::strcmp(argv[1], "add") == 0) {
        Send(NIM_ADD);
        return 0;
    }
    if (std::strcmp(argv[1], "unsupported") == 0) {
        for (int i = 0; i < 2; ++i)
            if (Send(NIM_ADD) || GetLastError() != ERROR_NOT_SUPPORTED) return 7;
        return 0;
    }
    return 2;
}
