#include "install/OldProgramRemoval.h"

#include "install/InstallPaths.h"
#include "log/LogLines.h"
#include "res/ResourceIds.h"

namespace {

// Whether the promotion will bring a new main program up: a file, not a directory, of the main
// executable's name in the update directory, and not the updater itself (which stays).
bool NewMainProgramIsStaged(const CInstallPaths& paths, const CString& mainExecutableName)
{
    if (paths.ownFileName == mainExecutableName) return false;
    const DWORD attributes = GetFileAttributesW(paths.updateDirectory + mainExecutableName);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// The deletion comes first, so it is tried even when the log cannot be written; the log then
// records the attempt and, if it failed, the system's error code.
void RemoveOldProgram()
{
    CLogFile log;
    const CInstallPaths paths = DeriveInstallPaths();
    // Without an install directory the names below would resolve against the current
    // directory: touch nothing rather than the wrong files.
    if (paths.installDirectory.IsEmpty()) return;
    CString mainExecutableName;
    mainExecutableName.LoadString(IDS_MAIN_EXECUTABLE);

    // The old main program goes only when a new one is there to take its place. A run after an
    // interrupted one (whose new main program is already up) or an update that ships none
    // would otherwise leave the install with no main program at all.
    const bool replacing = NewMainProgramIsStaged(paths, mainExecutableName);
    const DWORD deletionError =
        !replacing || DeleteFileW(paths.mainExecutablePath) ? 0 : GetLastError();

    if (!log.Open(paths.logPath, CFile::modeCreate | CFile::modeWrite)) return;
    log.Seek(0, CFile::end);
    if (replacing) {
        LogDeletion(log, mainExecutableName);
        if (deletionError != 0) LogDeletionError(log, deletionError);
    }
    log.Close();
}
