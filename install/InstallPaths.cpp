#include "install/InstallPaths.h"

#include "install/ModulePathQuery.h"
#include "platform/services/LongPath.h"
#include "res/ResourceIds.h"

CInstallPaths InstallPathsFromModuleQuery(LPCWSTR buffer, DWORD bufferSize, DWORD queryResult)
{
    CInstallPaths paths;
    // A failed query gives 0; a path that does not fit fills the whole buffer (and reports
    // 122). Either way the location is unknown, and nothing may be derived from it.
    if (queryResult == 0 || queryResult >= bufferSize) return paths;

    // Without its two file names the paths would name the install directory itself.
    CString mainExecutableName;
    CString logName;
    if (!mainExecutableName.LoadString(IDS_MAIN_EXECUTABLE) || !logName.LoadString(IDS_LOG_FILE))
        return paths;

    const CString modulePath(buffer, static_cast<int>(queryResult));
    const int lastBackslash = modulePath.ReverseFind('\\');
    paths.ownFileName = modulePath.Mid(lastBackslash + 1);
    paths.updateDirectory = modulePath.Left(lastBackslash + 1);
    const CString updateDirectoryBare = modulePath.Left(lastBackslash);
    paths.installDirectory = updateDirectoryBare.Left(updateDirectoryBare.ReverseFind('\\') + 1);
    paths.mainExecutablePath = paths.installDirectory + mainExecutableName;
    paths.logPath = paths.installDirectory + logName;
    return paths;
}

CInstallPaths DeriveInstallPaths()
{
    // The system fills what fits and reports a path cut short with the buffer's whole size (XP
    // without a terminator): the buffer doubles until the path fits, up to the most room a path
    // can need. A path that still does not fit leaves the location unknown.
    for (DWORD size = MAX_PATH;; size = size < kLongestPath / 2 ? size * 2 : kLongestPath) {
        CString buffer;
        const LPWSTR room = buffer.GetBuffer(static_cast<int>(size));
        if (!room) return CInstallPaths();
        const DWORD result = QueryModulePath(room, size);
        if (result < size || size == kLongestPath)
            return InstallPathsFromModuleQuery(room, size, result);
    }
}
