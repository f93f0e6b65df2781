#include "install/InstallPaths.h"

#include "install/ModulePathQuery.h"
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
    WCHAR buffer[MAX_PATH] = {};
    const DWORD result = QueryModulePath(buffer, MAX_PATH);
    return InstallPathsFromModuleQuery(buffer, MAX_PATH, result);
}
