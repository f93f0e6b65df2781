#include "install/InstallLock.h"

#include "ScopedHandle.h"
#include "install/InstallPaths.h"

HANDLE g_hInstallLock = nullptr;

namespace {

WCHAR FoldedCase(WCHAR c) { return c >= 'a' && c <= 'z' ? static_cast<WCHAR>(c - 'a' + 'A') : c; }

// 64-bit FNV-1a over the code units. Two directories that share a hash only take turns.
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

CString InstallLockName(const CString& installDirectory)
{
    const unsigned long long hash = HashOf(installDirectory);
    CString name;
    name.Format(TEXT("norbe-install-%08X%08X"), static_cast<unsigned>(hash >> 32),
                static_cast<unsigned>(hash & 0xFFFFFFFFu));
    return name;
}

void WaitForInstallLock()
{
    const CInstallPaths paths = DeriveInstallPaths();
    if (paths.installDirectory.IsEmpty()) return;
    g_hInstallLock = CreateMutexW(nullptr, FALSE, InstallLockName(paths.installDirectory));
    // A holder that died leaves the lock abandoned, which hands it over all the same.
    if (g_hInstallLock) WaitForSingleObject(g_hInstallLock, INFINITE);
}

void ReleaseInstallLock()
{
    if (!g_hInstallLock) return;
    ReleaseMutex(g_hInstallLock);
    const CKernelHandle closing(g_hInstallLock);
    g_hInstallLock = nullptr;
}
