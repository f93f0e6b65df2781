#include "install/InstallContents.h"

#include "install/PathChecks.h"
#include "platform/services/FileIdentity.h"
#include "platform/services/LongPath.h"
#include "platform/system/ScopedHandle.h"
#include "res/ResourceIds.h"

bool IsAnInstall(const CInstallPaths& paths)
{
    if (paths.installDirectory.IsEmpty()) return false;
    CString mainExecutableName;
    if (!mainExecutableName.LoadString(IDS_MAIN_EXECUTABLE)) return false;
    return IsFile(paths.mainExecutablePath) || IsFile(paths.updateDirectory + mainExecutableName);
}

bool IsTheUpdater(const CInstallPaths& paths, LPCWSTR name)
{
    if (paths.ownFileName == name) return true;
    // Another spelling differs in letter case alone, so it has as many units: a name of another
    // length is another file, and most of a listing costs no look-up.
    if (WideLength(name) != paths.ownFileName.GetLength()) return false;
    return IsSameFile(paths.updateDirectory + name, paths.updateDirectory + paths.ownFileName);
}

bool HasStagedFiles(const CInstallPaths& paths)
{
    WIN32_FIND_DATAW entry;
    const CFindHandle search(FindFirstFileW(CLongPath(paths.updateDirectory + TEXT("*")), &entry));
    if (!search.IsValid()) return false;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !IsTheUpdater(paths, entry.cFileName))
            return true;
    } while (FindNextFileW(search, &entry));
    return false;
}
