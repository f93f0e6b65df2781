#include "install/OldProgramRemoval.h"

#include "install/InstallContents.h"
#include "install/Replacement.h"
#include "log/LogLines.h"
#include "platform/services/Durability.h"
#include "platform/services/LongPath.h"
#include "res/ResourceIds.h"

namespace {

// Whether the promotion will bring a new main program up: a file, not a directory, of the main
// executable's name in the update directory, and not the updater itself (which stays).
bool NewMainProgramIsStaged(const CInstallPaths& paths, const CString& mainExecutableName)
{
    if (IsTheUpdater(paths, mainExecutableName)) return false;
    const DWORD attributes =
        GetFileAttributesW(CLongPath(paths.updateDirectory + mainExecutableName));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// What a deletion of the old main program would have met: nothing (2, or 3 for a missing
// directory) or a directory (5), which no replacement changes into a deletion either.
DWORD OldProgramAbsence(const CInstallPaths& paths)
{
    const DWORD attributes = GetFileAttributesW(CLongPath(paths.mainExecutablePath));
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ERROR_ACCESS_DENIED : 0;
}

}  // namespace

void RemoveOldProgram(CLogFile* log)
{
    const CInstallPaths paths = DeriveInstallPaths();
    // Without an install directory the names below would resolve against the current
    // directory: touch nothing rather than the wrong files.
    if (paths.installDirectory.IsEmpty()) return;
    CString mainExecutableName;
    mainExecutableName.LoadString(IDS_MAIN_EXECUTABLE);
    // An update that ships no main program, or a run after an interrupted one whose new main
    // program is already in place, keeps the installed one.
    if (!NewMainProgramIsStaged(paths, mainExecutableName)) return;

    // The old program "goes" when the new one takes its place; the deletion's code is what
    // kept it (or found it missing), the move's what kept the new one out.
    DWORD deletionError = OldProgramAbsence(paths);
    const DWORD moveError =
        ReplaceInstalledFile(paths.updateDirectory + mainExecutableName, paths.mainExecutablePath);
    if (deletionError == 0) deletionError = moveError;
    // On disk before any other file moves: a power cut later on leaves this main program.
    if (moveError == 0) MakeEntriesDurable(paths.installDirectory);

    if (!log) return;
    LogDeletion(*log, mainExecutableName);
    if (deletionError != 0) LogDeletionError(*log, deletionError);
    LogMove(*log, mainExecutableName);
    if (moveError != 0) LogMoveError(*log, moveError);
}
