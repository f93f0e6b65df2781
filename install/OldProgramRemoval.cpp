#include "install/OldProgramRemoval.h"

#include "install/InstallPaths.h"
#include "log/LogLines.h"
#include "res/ResourceIds.h"

// The deletion comes first, so it is tried even when the log cannot be written; the log then
// records the attempt and, if it failed, the system's error code.
void RemoveOldProgram()
{
    CLogFile log;
    const CInstallPaths paths = DeriveInstallPaths();
    // Without an install directory the names below would resolve against the current
    // directory: touch nothing rather than the wrong files.
    if (paths.installDirectory.IsEmpty()) return;

    const DWORD deletionError = DeleteFileW(paths.mainExecutablePath) ? 0 : GetLastError();

    if (!log.Open(paths.logPath, CFile::modeCreate | CFile::modeWrite)) return;
    log.Seek(0, CFile::end);
    CString mainExecutableName;
    mainExecutableName.LoadString(IDS_MAIN_EXECUTABLE);
    LogDeletion(log, mainExecutableName);
    if (deletionError != 0) LogDeletionError(log, deletionError);
    log.Close();
}
