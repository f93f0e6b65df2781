#include "app/UpdaterApp.h"

#include "app/Switches.h"
#include "handover/Handover.h"
#include "install/DurabilityBarriers.h"
#include "install/FilePromotion.h"
#include "install/InstallContents.h"
#include "install/InstallLock.h"
#include "install/OldProgramRemoval.h"
#include "install/UpdateLog.h"
#include "log/LogLines.h"
#include "platform/classlib/AfxWnd.h"
#include "platform/services/MoveLeftovers.h"
#include "res/ResourceIds.h"
#include "tray/TrayIcon.h"

namespace {

// The hidden window that owns the tray icon: a plain static control, never shown.
const RECT kHostWindowRect = {0, 0, 20, 20};
const UINT kHostWindowId = 1234;
const UINT kTrayIconId = 456;
const UINT kTrayCallbackMessage = WM_USER + 700;

// The file work and the relaunch, with one log for both. A run with nothing to promote (a second
// updater that waited for the first) leaves the record of the real update as it is.
void UpdateAndRelaunch(const CInstallPaths& paths)
{
    CLogFile log;
    CLogFile* record = nullptr;
    // Copies that a killed run left half-made beside their destinations.
    RemoveMoveLeftovers(paths.installDirectory);
    if (HasStagedFiles(paths)) {
        if (OpenUpdateLog(log, paths, LogStart::Afresh)) record = &log;
        RemoveOldProgram(record);
        PromoteNewFiles(record);
        MakePromotedFilesDurable();
    }
    if (RelaunchMainProgram()) return;
    // An install whose main program cannot start is the one failure a user meets first.
    const DWORD startError = GetLastError();
    if (startError == 0) return;
    if (!record && OpenUpdateLog(log, paths, LogStart::Appending)) record = &log;
    if (record) LogRelaunchError(*record, startError);
}

}  // namespace

BEGIN_MESSAGE_MAP(CUpdaterApp, CWinApp)
END_MESSAGE_MAP()

// The update run. Every step runs whatever the steps before it achieved: their outcome is
// recorded in the update log, not acted on. Always 0, so no message loop follows.
BOOL CUpdaterApp::InitInstance()
{
    if (HasTestMeSwitch()) return 0;
    if (AnswerInformationSwitches()) return 0;  // run by hand for its usage or version
    // Started where neither directory holds a main program, the updater stands in no install's
    // update directory (run by hand from where it was installed, say): nothing there is its own
    // to move or delete, and not even the lock is taken, which on Windows is a file. The main
    // program is never absent from an install, so the answer holds through the waits below.
    const CInstallPaths paths = DeriveInstallPaths();
    if (!IsAnInstall(paths)) return 0;
    // Complete since the main program handed over: on disk while it ends, not in its downtime.
    MakeStagedFilesDurable();
    if (HasRestartSwitch()) WaitForHandover();
    WaitForInstallLock();

    CWnd hostWindow;
    hostWindow.CreateEx(0, TEXT("STATIC"), TEXT("norbe"), WS_CAPTION, kHostWindowRect, nullptr,
                        kHostWindowId, nullptr);
    {
        CTrayIcon trayIcon(kTrayIconId);
        trayIcon.SetCallbackTarget(&hostWindow, kTrayCallbackMessage);
        trayIcon.UpdateIcon(IDI_TRAY, TEXT("Telmaro - Update"));

        UpdateAndRelaunch(paths);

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
