#include "install/OldFileKeeping.h"

#include "install/InstallContents.h"
#include "install/KeptUpdate.h"
#include "install/PathChecks.h"
#include "platform/services/Durability.h"
#include "platform/services/FileLink.h"
#include "platform/services/LongPath.h"
#include "platform/system/ScopedHandle.h"
#include "res/ResourceIds.h"

namespace {

// Keeps the installed file that the staged one called name will replace, or lists name as new.
// The link is tried first: in the common case it is the one call the file costs.
bool KeepOne(const CInstallPaths& paths, const CString& keptFiles, LPCWSTR name, CString& newNames)
{
    const CString installed = paths.installDirectory + name;
    const CString kept = keptFiles + name;
    if (LinkFile(installed, kept)) return true;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        DeleteFileW(CLongPath(kept));  // left by a preparation that was cut short
        return LinkFile(installed, kept) != FALSE;
    }
    if (IsFile(installed)) return false;
    newNames += name;
    newNames += TEXT('/');
    return true;
}

}  // namespace

bool KeepOldFiles(const CInstallPaths& paths, DWORD seconds)
{
    if (paths.installDirectory.IsEmpty()) return false;
    CString logName;
    logName.LoadString(IDS_LOG_FILE);
    const CString keptFiles = KeptFilesFolderOf(paths);
    CreateDirectoryW(CLongPath(KeepFolderOf(paths)), nullptr);
    CreateDirectoryW(CLongPath(keptFiles), nullptr);
    // The folders' own names on disk before anything relies on what they hold.
    MakeEntriesDurable(paths.updateDirectory);
    MakeEntriesDurable(KeepFolderOf(paths));

    bool kept = true;
    CString newNames;
    WIN32_FIND_DATAW entry;
    {
        const CFindHandle search(
            FindFirstFileW(CLongPath(paths.updateDirectory + TEXT("*")), &entry));
        if (!search.IsValid()) return false;
        do {
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            // The log is this run's record, never promoted; the updater stays.
            if (logName == entry.cFileName || IsTheUpdater(paths, entry.cFileName)) continue;
            kept = KeepOne(paths, keptFiles, entry.cFileName, newNames);
        } while (kept && FindNextFileW(search, &entry));
    }
    // The second names on disk before the record that relies on them.
    if (kept) kept = MakeEntriesDurable(keptFiles) && RecordApplying(paths, seconds, newNames);
    if (!kept) DiscardKeptFiles(paths);
    return kept;
}
