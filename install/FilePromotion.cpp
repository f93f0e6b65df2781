#include "install/FilePromotion.h"

#include "ScopedHandle.h"
#include "install/InstallPaths.h"
#include "log/LogLines.h"

namespace {

// Moves one listed entry up into the install directory; sub-directories and the updater itself
// stay. log is null when the log could not be opened.
void PromoteEntry(const WIN32_FIND_DATAW& entry, const CInstallPaths& paths, CLogFile* log)
{
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return;
    const CString name(entry.cFileName);
    if (name == paths.ownFileName) return;  // exact code units: no case folding

    const CString source = paths.updateDirectory + name;
    const CString destination = paths.installDirectory + name;
    DeleteFileW(destination);  // the move does not replace; a failure shows as the move's
    const DWORD moveError = MoveFileW(source, destination) ? 0 : GetLastError();

    if (!log) return;
    LogMove(*log, name);
    if (moveError != 0) LogMoveError(*log, moveError);
}

}  // namespace

void PromoteNewFiles()
{
    CLogFile log;
    bool logOpen = false;
    const CInstallPaths paths = DeriveInstallPaths();
    // Without an install directory every destination would be the source itself.
    if (paths.installDirectory.IsEmpty()) return;

    if (log.Open(paths.logPath, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite)) {
        log.Seek(0, CFile::end);
        logOpen = true;
    }

    // Entries come in the file system's order; the search is not restarted after a move.
    WIN32_FIND_DATAW entry;
    CFindHandle search(FindFirstFileW(paths.updateDirectory + TEXT("*"), &entry));
    if (search.IsValid()) {
        do {
            PromoteEntry(entry, paths, logOpen ? &log : nullptr);
        } while (FindNextFileW(search, &entry));
        search.Reset();
    }

    if (logOpen) log.Close();
}
