#include "install/InstallLock.h"

#include "install/DurabilityBarriers.h"
#include "install/InstallPaths.h"
#include "platform/services/DirectoryLock.h"
#include "platform/system/ScopedHandle.h"

namespace {

// The lock while this process holds it; empty at every other moment.
CKernelHandle g_installLock;

}  // namespace

void WaitForInstallLock()
{
    const CInstallPaths paths = DeriveInstallPaths();
    if (paths.installDirectory.IsEmpty()) return;
    g_installLock.Reset(TryDirectoryLock(paths.installDirectory));
    if (g_installLock.IsValid()) return;
    // Another updater has had the install meanwhile, and may have started a main program that
    // staged new files since this updater made the staged files durable: they are made so again.
    g_installLock.Reset(WaitForDirectoryLock(paths.installDirectory));
    MakeStagedFilesDurable();
}

void ReleaseInstallLock() { g_installLock.Reset(); }
