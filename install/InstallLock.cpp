#include "install/InstallLock.h"

#include "DirectoryLock.h"
#include "ScopedHandle.h"
#include "install/InstallPaths.h"

namespace {

// The lock while this process holds it; empty at every other moment.
CKernelHandle g_installLock;

WCHAR FoldedCase(WCHAR c) { return c >= 'a' && c <= 'z' ? static_cast<WCHAR>(c - 'a' + 'A') : c; }

// 64-bit FNV-1a over the code units.
unsigned long long HashOf(const CString& path)
{
    unsigned long long hash = 14695981039346656037ull;
    for (int i = 0; i < path.GetLength(); ++i) {
        const unsigned unit = FoldedCase(path.GetAt(i));
        hash = (hash ^ (unit & 0xFFu)) * 1099511628211ull;
        hash = (hash ^ (unit >> 8)) * 1099511628211ull;
    }
    return hash;
}

}  // namespace

void WaitForInstallLock()
{
    const CInstallPaths paths = DeriveInstallPaths();
    if (paths.installDirectory.IsEmpty()) return;
    g_installLock.Reset(WaitForDirectoryLock(paths.installDirectory));
}

void ReleaseInstallLock() { g_installLock.Reset(); }

CString InstallLockName(const CString& installDirectory)
{
    const unsigned long long hash = HashOf(installDirectory);
    CString name;
    name.Format(TEXT("norbe-install-%08X%08X"), static_cast<unsigned>(hash >> 32),
                static_cast<unsigned>(hash & 0xFFFFFFFFu));
    return name;
}
