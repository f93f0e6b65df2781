#include "install/FilePromotion.h"

#include "ScopedHandle.h"
#include "install/InstallPaths.h"
#include "log/LogLines.h"

namespace {

// The two paths of the entry at hand. The same two strings serve every entry, so that after the
// first few no entry needs memory of its own.
struct CEntryPaths {
    CString source;
    CString destination;
};

// Moves one listed entry up into the install directory; sub-directories and the updater itself
// stay. log is null when the log could not be opened.
void PromoteEntry(const WIN32_FIND_DATAW& entry, const CInstallPaths& paths, CLogFile* log,
                  CEntryPaths& entryPaths)
{
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return;
    LPCWSTR name = entry.cFileName;
    if (paths.ownFileName == name) return;  // exact code units: no case folding

    entryPaths.source = paths.updateDirectory;
    entryPaths.source += name;
    entryPaths.destination = paths.installDirectory;
    entryPaths.destination += name;
    // The move does not replace; a failed deletion shows as the move's failure.
    DeleteFileW(entryPaths.destination);
    const DWORD moveError =
        MoveFileW(entryPaths.source, entryPaths.destination) ? 0 : GetLastError();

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

    // Entries come in the file system's order; the search is not restarted after a move. The
    // search is ended with FindClose, the call that owns search handles (CloseHandle does not
    // close one on Windows).
    WIN32_FIND_DATAW entry;
    CFindHandle search(FindFirstFileW(paths.updateDirectory + TEXT("*"), &entry));
    if (search.IsValid()) {
        CEntryPaths entryPaths;
        do {
            PromoteEntry(entry, paths, logOpen ? &log : nullptr, entryPaths);
        } while (FindNextFileW(search, &entry));
        search.Reset();
    }

    if (logOpen) log.Close();
}
