// Shows the tray icon as the update run does, for as long as a test wants to look at it:
// tray_show DIR writes DIR\shown (the add's result) once the icon is added, removes it when
// DIR\remove appears and writes DIR\removed, and ends when DIR\end appears.
#include "TestFiles.h"
#include "platform/classlib/AfxString.h"
#include "platform/classlib/AfxWnd.h"
#include "tray/TrayIcon.h"

namespace {

const DWORD kPatience = 120000;

// Writes the file whole: the test reads it as soon as its name appears.
void WriteResult(const CString& path, const char* text)
{
    const CString partial = path + TEXT(".partial");
    if (WriteBytes(partial, text)) MoveFileW(partial, path);
}

// False when the file has not appeared within the time the test allows.
bool AwaitFile(const CString& path)
{
    for (DWORD waited = 0; waited < kPatience; waited += 20) {
        if (Exists(path)) return true;
        Sleep(20);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    WCHAR path[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, argv[1], -1, path, MAX_PATH)) return 2;
    const CString directory = CString(path) + TEXT("\\");

    CWnd hostWindow;
    const RECT rect = {0, 0, 20, 20};
    hostWindow.CreateEx(0, TEXT("STATIC"), TEXT("norbe"), WS_CAPTION, rect, nullptr, 1234);
    CTrayIcon trayIcon(456);
    trayIcon.SetCallbackTarget(&hostWindow, WM_USER + 700);
    const BOOL shown = trayIcon.UpdateIcon(129, TEXT("Telmaro - Update"));
    WriteResult(directory + TEXT("shown"), shown ? "1" : "0");
    if (!AwaitFile(directory + TEXT("remove"))) return 3;
    const BOOL removed = trayIcon.UpdateIcon(0, nullptr);
    WriteResult(directory + TEXT("removed"), removed ? "1" : "0");
    hostWindow.DestroyWindow();
    return AwaitFile(directory + TEXT("end")) ? 0 : 3;
}
