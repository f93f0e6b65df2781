#include "install/InstallLock.h"

#include "DirectoryLock.h"
#include "ScopedHandle.h"
#include "install/InstallPaths.h"

namespace {

// The lock while this process holds it; empty at every other moment.
CKernelHandle g_installLock;

}  // namespace

void WaitForInstallLock()
{
    const CInstallPaths paths = DeriveInstallPaths();
    if (paths.installDirectory.IsEmpty()) return;
    g_installLock.Reset(WaitForDirectoryLock(paths.installDirectory));
}

void ReleaseInstallLock() { g_installLock.Reset(); }
