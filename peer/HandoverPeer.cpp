#include "peer/HandoverPeer.h"

#include "AfxProgram.h"
#include "ScopedHandle.h"
#include "handover/HandoverMutexName.h"
#include "handover/LaunchPath.h"

namespace {

// The mutex while this process owns it for the updater. It is never released: the end of the
// process is what lets the updater go on (on Windows an owner's end frees a mutex, a close does
// not), so that the updater finds the main program gone and its files no longer in use.
CKernelHandle g_heldUntilEnd;

BOOL StartUpdater(LPCWSTR updaterPath)
{
    return StartProgram(updaterPath, LaunchPathOf(updaterPath) + TEXT(" ") + kRestartSwitch);
}

// A wait that gave ownership; one whose owner ended without a release counts.
bool Acquired(DWORD waitResult)
{
    return waitResult == WAIT_OBJECT_0 || waitResult == WAIT_ABANDONED;
}

}  // namespace

BOOL HandOverToUpdater(LPCWSTR updaterPath)
{
    CKernelHandle& mutex = g_heldUntilEnd;
    mutex.Reset(CreateMutexW(nullptr, FALSE, kHandoverMutexName));
    if (!mutex.IsValid()) return FALSE;
    // Owned also when it exists already: an updater or another instance may still be ending.
    if (!Acquired(WaitForSingleObject(mutex, INFINITE))) {
        mutex.Reset();
        return FALSE;
    }
    if (StartUpdater(updaterPath)) return TRUE;
    const DWORD startError = GetLastError();
    ReleaseMutex(mutex);
    mutex.Reset();
    SetLastError(startError);
    return FALSE;
}

bool StartedByUpdater() { return CommandLineContains(kRestartSwitch); }

BOOL WaitForUpdaterToEnd()
{
    const CKernelHandle mutex(CreateMutexW(nullptr, FALSE, kHandoverMutexName));
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (!mutex.IsValid() || !existed) return FALSE;
    DWORD waited = WaitForSingleObject(mutex, 0);
    const bool busy = waited == WAIT_TIMEOUT;
    if (busy) waited = WaitForSingleObject(mutex, INFINITE);
    if (Acquired(waited)) ReleaseMutex(mutex);
    return busy;
}
