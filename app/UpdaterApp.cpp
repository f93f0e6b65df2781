#include "app/UpdaterApp.h"

#include "app/ConfirmationWatch.h"
#include "app/Switches.h"
#include "handover/Handover.h"
#include "install/DurabilityBarriers.h"
#include "install/FilePromotion.h"
#include "install/InstallContents.h"
#include "install/InstallLock.h"
#include "install/KeptUpdate.h"
#include "install/OldFileKeeping.h"
#include "install/OldProgramRemoval.h"
#include "install/UpdateLog.h"
#include "install/UpdateUndo.h"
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

// A relaunched main program that its update waits to be confirmed by. Active once the program
// was started, or its start failed (which proves it bad as much as a crash); a relaunch that
// found the hand-over mutex open elsewhere started nothing, and leaves the watch to a later run.
struct CPendingWatch {
    DWORD seconds = 0;  // nonzero for an update to be confirmed
    bool active = false;
    CKernelHandle process;
};

// Relaunches the main program, watched when watch is given. A failed start is logged.
void Relaunch(const CInstallPaths& paths, CLogFile& log, CLogFile*& record, CPendingWatch* watch)
{
    const BOOL started = RelaunchMainProgram(paths, watch ? &watch->process : nullptr);
    const DWORD startError = started ? 0 : GetLastError();
    if (watch) watch->active = started || startError != 0;
    if (started || startError == 0) return;
    // An install whose main program cannot start is the one failure a user meets first.
    if (!record && OpenUpdateLog(log, paths, LogStart::Appending)) record = &log;
    if (record) LogRelaunchError(*record, startError);
}

void Apply(const CInstallPaths& paths, CLogFile* record)
{
    RemoveOldProgram(paths, record);
    PromoteNewFiles(paths, record);
    MakePromotedFilesDurable(paths);
}

// The old version back, the staged set marked so that only an explicit hand-over applies it
// again, and the kept files' folder emptied: in this order, so that a cut repeats the undo.
void FinishUndo(const CInstallPaths& paths, CLogFile* record)
{
    UndoUpdate(paths, ReadKeptRecord(paths), record);
    MarkRolledBack(paths);
    DiscardKeptFiles(paths);
}

// The file work and the relaunch, with one log for both. A run with nothing to promote (a second
// updater that waited for the first) leaves the record of the real update as it is. An update
// that a cut run left waiting for its confirmation, or half undone, is taken up first.
void UpdateAndRelaunch(const CInstallPaths& paths, CPendingWatch& watch)
{
    CLogFile log;
    CLogFile* record = nullptr;
    // Copies that a killed run left half-made beside their destinations.
    RemoveMoveLeftovers(paths.installDirectory);
    const CKeptRecord kept = ReadKeptRecord(paths);
    switch (kept.state) {
        case KeptState::Undoing:
            if (OpenUpdateLog(log, paths, LogStart::Appending)) record = &log;
            FinishUndo(paths, record);
            Relaunch(paths, log, record, nullptr);
            return;
        case KeptState::Watching:
            if (kept.confirmed) break;
            // Not proven bad: watched afresh, for the window it asked for.
            watch.seconds = kept.seconds;
            Relaunch(paths, log, record, &watch);
            return;
        case KeptState::Applying:
            watch.seconds = kept.seconds;
            if (OpenUpdateLog(log, paths, LogStart::Appending)) record = &log;
            Apply(paths, record);
            ChangeKeptState(paths, KeptState::Applying, KeptState::Watching);
            Relaunch(paths, log, record, &watch);
            return;
        case KeptState::None:
            break;
    }
    // A confirmed update's kept files, or what a preparation that was cut short kept.
    DiscardKeptFiles(paths);
    if (HasStagedFiles(paths)) {
        if (OpenUpdateLog(log, paths, LogStart::Afresh)) record = &log;
        ClearRolledBackMark(paths);
        const DWORD seconds = ConfirmWithinSeconds();
        if (seconds != 0 && KeepOldFiles(paths, seconds)) watch.seconds = seconds;
        Apply(paths, record);
        if (watch.seconds != 0) ChangeKeptState(paths, KeptState::Applying, KeptState::Watching);
    }
    Relaunch(paths, log, record, watch.seconds != 0 ? &watch : nullptr);
}

// A main program that hands over with its next update staged ran well enough: its own update
// stands. Recorded before the wait for the install's lock, which the watching updater holds.
void ConfirmByHandover(const CInstallPaths& paths)
{
    if (HasStagedFiles(paths) && ReadKeptRecord(paths).state == KeptState::Watching)
        RecordConfirmation(paths);
}

// The watch, with the hand-over mutex given back and the tray icon gone: the new main program
// runs as after any update. The install's lock stays held, so a further updater waits for the
// outcome rather than meet the kept files half-way.
void ConcludeWatch(const CInstallPaths& paths, CPendingWatch& watch)
{
    // Looked at while the new main program still waits for the hand-over: what it stages later
    // is its next update. A program that staged one and ended has run well enough, whether or
    // not the updater it handed over to has recorded that yet.
    const bool stagedBefore = HasStagedFiles(paths);
    ReleaseHandover();
    DWORD exitCode = 0;
    WatchOutcome outcome = WatchNewMainProgram(paths, watch.process, watch.seconds, exitCode);
    watch.process.Reset();
    if (outcome == WatchOutcome::EndedUnconfirmed && !stagedBefore && HasStagedFiles(paths))
        outcome = WatchOutcome::Confirmed;
    if (outcome != WatchOutcome::EndedUnconfirmed) {
        LetUpdateStand(paths);
        return;
    }
    ChangeKeptState(paths, KeptState::Watching, KeptState::Undoing);
    CLogFile log;
    CLogFile* record = OpenUpdateLog(log, paths, LogStart::Appending) ? &log : nullptr;
    if (record) LogRollback(*record, exitCode);
    FinishUndo(paths, record);
    Relaunch(paths, log, record, nullptr);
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
    MakeStagedFilesDurable(paths);
    if (HasRestartSwitch()) WaitForHandover(paths);
    ConfirmByHandover(paths);
    WaitForInstallLock(paths);
    CPendingWatch watch;

    CWnd hostWindow;
    hostWindow.CreateEx(0, TEXT("STATIC"), TEXT("norbe"), WS_CAPTION, kHostWindowRect, nullptr,
                        kHostWindowId, nullptr);
    {
        CTrayIcon trayIcon(kTrayIconId);
        trayIcon.SetCallbackTarget(&hostWindow, kTrayCallbackMessage);
        trayIcon.UpdateIcon(IDI_TRAY, TEXT("Telmaro - Update"));

        UpdateAndRelaunch(paths, watch);

        trayIcon.UpdateIcon(0, nullptr);
        hostWindow.DestroyWindow();
    }
    if (watch.active) ConcludeWatch(paths, watch);
    return 0;
}

int CUpdaterApp::ExitInstance()
{
    const int exitCode = CWinApp::ExitInstance();
    ReleaseHandover();
    ReleaseInstallLock();
    return exitCode;
}
