// The hand-over with the main program, through one named mutex that both programs know: the
// program that starts the other with "--Restart" owns the mutex until it ends, and the program
// started with "--Restart" waits until the mutex is free before it goes on.
#pragma once

#include "install/InstallPaths.h"
#include "platform/system/ScopedHandle.h"
#include "platform/system/SystemApi.h"

// The hand-over mutex, held from a successful creation by RelaunchMainProgram until
// ReleaseHandover, which its thread then owns; empty (null) at every other moment.
extern HANDLE g_hHandoverMutex;

// Waits until the process that started the updater has let the mutex go and, when that process
// is the main program, until it has ended. Goes on at once when nobody has the mutex open.
// Afterwards the updater holds nothing of the mutex.
void WaitForHandover(const CInstallPaths& paths);

// Takes ownership of the mutex and starts the main program with "--Restart", which then waits
// until the updater has ended. Starts nothing, and gives zero, while another process has the
// mutex open (after waiting until nobody owns it), when the install directory is unknown, or
// when the start fails; in the last two cases the mutex stays held until ReleaseHandover. On
// zero the last-error code is why the start failed, or 0 when nothing was to be started (the
// mutex was open elsewhere). With process, the started program's process handle is put there, for
// a watch of its end.
BOOL RelaunchMainProgram(const CInstallPaths& paths, CKernelHandle* process = nullptr);

// Gives back what the updater still holds of the mutex and closes it; nothing when it holds none.
void ReleaseHandover();
