#include "install/FilePromotion.h"

#include "install/InstallContents.h"
#include "install/Replacement.h"
#include "log/LogLines.h"
#include "platform/services/LongPath.h"
#include "platform/system/ScopedHandle.h"
#include "res/ResourceIds.h"

namespace {

// The two paths of the entry at hand. The same two strings serve every entry, so that after the
// first few no entry needs memory of its own.
struct CEntryPaths {
    CString source;
    CString destination;
};

// The names the promotion leaves alone or treats apart.
struct CReservedNames {
    CString mainExecutable;  // brought up by the first phase, or kept staged by its failure
    CString log;             // held open by this run
};

// Moves one listed entry up into the install directory. Sub-directories and the updater itself
// stay; so does a main program that the first phase could not bring up (its failure is logged
// already). log is null when the log could not be opened.
void PromoteEntry(const WIN32_FIND_DATAW& entry, const CInstallPaths& paths,
                  const CReservedNames& reserved, CLogFile* log, CEntryPaths& entryPaths)
{
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return;
    LPCWSTR name = entry.cFileName;
    if (reserved.mainExecutable == name || IsTheUpdater(paths, name)) return;

    entryPaths.source = paths.updateDirectory;
    entryPaths.source += name;
    entryPaths.destination = paths.installDirectory;
    entryPaths.destination += name;
    // The open log is this run's record: it is not given up for a file of its name, any more
    // than Windows lets its handle's file go (a rename on Linux would take it unasked).
    const DWORD moveError = log && reserved.log == name
                                ? ERROR_SHARING_VIOLATION
                                : ReplaceInstalledFile(entryPaths.source, entryPaths.destination);

    if (!log) return;
    LogMove(*log, name);
    if (moveError != 0) LogMoveError(*log, moveError);
}

}  // namespace

void PromoteNewFiles(CLogFile* log)
{
    const CInstallPaths paths = DeriveInstallPaths();
    // Without an install directory every destination would be the source itself.
    if (paths.installDirectory.IsEmpty()) return;
    CReservedNames reserved;
    reserved.mainExecutable.LoadString(IDS_MAIN_EXECUTABLE);
    reserved.log.LoadString(IDS_LOG_FILE);

    // Entries come in the file system's order; the search is not restarted after a move. The
    // search is ended with FindClose, the call that owns search handles (CloseHandle does not
    // close one on Windows).
    WIN32_FIND_DATAW entry;
    CFindHandle search(FindFirstFileW(CLongPath(paths.updateDirectory + TEXT("*")), &entry));
    if (!search.IsValid()) return;
    CEntryPaths entryPaths;
    do {
        PromoteEntry(entry, paths, reserved, log, entryPaths);
    } while (FindNextFileW(search, &entry));
}
