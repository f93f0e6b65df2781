#include "handover/Handover.h"

#include "contract/HandoverNames.h"
#include "handover/RelaunchCommand.h"
#include "install/InstallPaths.h"
#include "platform/classlib/Programs.h"
#include "platform/services/StarterProcess.h"
#include "platform/system/ScopedHandle.h"

HANDLE g_hHandoverMutex = nullptr;

namespace {

// The slot for one step: it holds the step's mutex handle, which is closed, and the slot
// emptied, when the step ends, unless the step keeps it for the rest of the run.
class CHandoverSlot {
public:
    explicit CHandoverSlot(HANDLE mutex) { g_hHandoverMutex = mutex; }
    ~CHandoverSlot()
    {
        if (!m_kept) Empty();
    }
    CHandoverSlot(const CHandoverSlot&) = delete;
    CHandoverSlot& operator=(const CHandoverSlot&) = delete;

    void Keep() { m_kept = true; }
    static void Empty()
    {
        const CKernelHandle closing(g_hHandoverMutex);
        g_hHandoverMutex = nullptr;
    }

private:
    bool m_kept = false;
};

// The codes with which the creation reports a mutex that some process already has open.
bool MutexExistedBefore(DWORD creationError)
{
    return creationError == ERROR_ALREADY_EXISTS || creationError == ERROR_ACCESS_DENIED;
}

// Waits until nobody owns the mutex and gives the ownership that the wait gave straight back.
// The wait's result is not looked at: an owner that ended without a release counts as one.
void WaitUntilFree(HANDLE mutex)
{
    WaitForSingleObject(mutex, INFINITE);
    ReleaseMutex(mutex);
}

BOOL StartMainProgram(const CInstallPaths& paths, CKernelHandle* process)
{
    const CString image = MainProgramImage(paths);
    if (image.IsEmpty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);  // the updater's own location is unknown
        return FALSE;
    }
    // The image goes unquoted (a quoted image name is refused), so the platform runs exactly
    // this file and searches for nothing; the quotes belong to the command line alone. Unless
    // the program is to be watched, the updater does not wait for it and has no use for its
    // handles.
    if (!process) return StartProgram(RelaunchImage(image), RelaunchCommandLine(image));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    CString commandLine = RelaunchCommandLine(image);
    if (!CreateProcessW(RelaunchImage(image), commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &started))
        return FALSE;
    const CKernelHandle thread(started.hThread);
    process->Reset(started.hProcess);
    return TRUE;
}

// Whether the starter had the mutex open: then it is free now, and the updater holds none of it.
bool WaitUntilHandoverIsFree()
{
    const CHandoverSlot slot(CreateMutexW(nullptr, FALSE, kHandoverMutexName));
    if (!MutexExistedBefore(GetLastError())) return false;
    WaitUntilFree(g_hHandoverMutex);
    return true;
}

// Owns the new mutex for the relaunch, and keeps it for the rest of the run. While another
// process has it open, owner or not, waits until nobody owns it and keeps nothing: false. (Had
// the creation failed, there is nothing to hold, and the main program starts all the same.)
bool TakeHandoverForRelaunch()
{
    CHandoverSlot slot(CreateMutexW(nullptr, TRUE, kHandoverMutexName));
    if (MutexExistedBefore(GetLastError())) {
        WaitUntilFree(g_hHandoverMutex);
        return false;
    }
    slot.Keep();
    return true;
}

}  // namespace

void WaitForHandover(const CInstallPaths& paths)
{
    // A free mutex does not mean its owner is gone: the main program's image stays in use
    // until its process has ended, and the file work must not meet it.
    if (WaitUntilHandoverIsFree()) WaitForStarterToEnd(MainProgramImage(paths));
}

// The mutex is owned until ReleaseHandover, so the main program cannot go on before the updater
// has ended.
BOOL RelaunchMainProgram(const CInstallPaths& paths, CKernelHandle* process)
{
    if (!TakeHandoverForRelaunch()) {
        SetLastError(ERROR_SUCCESS);  // nothing was to be started
        return FALSE;
    }
    return StartMainProgram(paths, process);
}

void ReleaseHandover()
{
    if (!g_hHandoverMutex) return;
    // The probe succeeds at once for the owning thread and counts one more acquisition. Every
    // acquisition is given back before the close, so the main program's wait ends on a release,
    // not on an abandoned mutex.
    WaitForSingleObject(g_hHandoverMutex, 0);
    while (ReleaseMutex(g_hHandoverMutex)) {
    }
    CHandoverSlot::Empty();
}
