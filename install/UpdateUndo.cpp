#include "install/UpdateUndo.h"

#include "install/PathChecks.h"
#include "install/Replacement.h"
#include "log/LogLines.h"
#include "platform/services/Durability.h"
#include "platform/services/FileIdentity.h"
#include "platform/services/FileLink.h"
#include "platform/services/LongPath.h"
#include "platform/services/ReplacingMove.h"
#include "platform/system/ScopedHandle.h"
#include "res/ResourceIds.h"

namespace {

// The kept names, the main program's first.
template <class Visit>
void ForEachKeptName(const CInstallPaths& paths, Visit visit)
{
    CString mainExecutableName;
    mainExecutableName.LoadString(IDS_MAIN_EXECUTABLE);
    const CString keptFiles = KeptFilesFolderOf(paths);
    if (PathExists(keptFiles + mainExecutableName)) visit(mainExecutableName);
    WIN32_FIND_DATAW entry;
    const CFindHandle search(FindFirstFileW(CLongPath(keptFiles + TEXT("*")), &entry));
    if (!search.IsValid()) return;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (mainExecutableName == entry.cFileName) continue;
        visit(CString(entry.cFileName));
    } while (FindNextFileW(search, &entry));
}

// The new file that a kept one replaced gets its staged name back, as a second name, before the
// old one takes the install's name: at no moment is either version's file without a name.
void ReturnReplacedToStaging(const CInstallPaths& paths, const CString& name)
{
    const CString installed = paths.installDirectory + name;
    const CString staged = paths.updateDirectory + name;
    const CString kept = KeptFilesFolderOf(paths) + name;
    // The old file stands: its replacement never came in.
    if (IsSameFile(installed, kept)) return;
    // Refused when the file is staged again already, or the install's name is empty.
    LinkFile(installed, staged);
}

void RestoreKept(const CInstallPaths& paths, const CString& name, CLogFile* log)
{
    const DWORD error =
        ReplaceInstalledFile(KeptFilesFolderOf(paths) + name, paths.installDirectory + name);
    if (!log) return;
    LogRestore(*log, name);
    if (error != 0) LogRestoreError(*log, error);
}

// A file the update brought new goes back where it was staged, unless it is staged again.
void ReturnNewToStaging(const CInstallPaths& paths, const CString& name)
{
    const CString installed = paths.installDirectory + name;
    const CString staged = paths.updateDirectory + name;
    if (!PathExists(installed) || PathExists(staged)) return;
    MoveFileW(CLongPath(installed), CLongPath(staged));
}

}  // namespace

void UndoUpdate(const CInstallPaths& paths, const CKeptRecord& record, CLogFile* log)
{
    if (paths.installDirectory.IsEmpty()) return;
    ForEachKeptName(paths, [&](const CString& name) { ReturnReplacedToStaging(paths, name); });
    MakeEntriesDurable(paths.updateDirectory);
    ForEachKeptName(paths, [&](const CString& name) { RestoreKept(paths, name, log); });
    MakeEntriesDurable(paths.installDirectory);
    ForEachListedName(record.newNames,
                      [&](const CString& name) { ReturnNewToStaging(paths, name); });
    MakeEntriesDurable(paths.updateDirectory);
    MakeEntriesDurable(paths.installDirectory);
}
