#include "app/UpdaterApp.h"

#include "AfxWnd.h"
#include "app/Switches.h"
#include "handover/Handover.h"
#include "install/DurabilityBarriers.h"
#include "install/FilePromotion.h"
#include "install/InstallLock.h"
#include "install/OldProgramRemoval.h"
#include "res/ResourceIds.h"
#include "tray/TrayIcon.h"

namespace {

// The hidden window that owns the tray icon: a plain static control, never shown.
const RECT kHostWindowRect = {0, 0, 20, 20};
const UINT kHostWindowId = 1234;
const UINT kTrayIconId = 456;
const UINT kTrayCallbackMessage = WM_USER + 700;

}  // namespace

BEGIN_MESSAGE_MAP(CUpdaterApp, CWinApp)
END_MESSAGE_MAP()

// The update run. Every step runs whatever the steps before it achieved: their outcome is
// recorded in the update log, not acted on. Always 0, so no message loop follows.
BOOL CUpdaterApp::InitInstance()
{
    if (HasTestMeSwitch()) return 0;
    if (HasRestartSwitch()) WaitForHandover();
    WaitForInstallLock();

    CWnd hostWindow;
    hostWindow.CreateEx(0, TEXT("STATIC"), TEXT("norbe"), WS_CAPTION, kHostWindowRect, nullptr,
                        kHostWindowId, nullptr);
    {
        CTrayIcon trayIcon(kTrayIconId);
        trayIcon.SetCallbackTarget(&hostWindow, kTrayCallbackMessage);
        trayIcon.UpdateIcon(IDI_TRAY, TEXT("Telmaro - Update"));

        MakeStagedFilesDurable();
        RemoveOldProgram();
        PromoteNewFiles();
        MakePromotedFilesDurable();
        RelaunchMainProgram();

        trayIcon.UpdateIcon(0, nullptr);
        hostWindow.DestroyWindow();
    }
    return 0;
}

int CUpdaterApp::ExitInstance()
{
    const int exitCode = CWinApp::ExitInstance();
    ReleaseHandover();
    ReleaseInstallLock();
    return exitCode;
}
