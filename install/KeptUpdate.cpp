/*
 * Keeps an update's state on disk, so that a later run can tell how far a run that was cut short
 * had come. RecordApplying writes the first record, ChangeKeptState renames it from state to
 * state, and ReadKeptRecord finds it again by trying the possible names. The confirmation and the
 * rolled-back mark are separate files beside it. Nothing is cached between calls: each works from
 * the folder alone. The folder must exist before RecordApplying or RecordConfirmation, while
 * MarkRolledBack creates it itself.
 */
#include "install/KeptUpdate.h"

#include "contract/HandoverNames.h"
#include "install/PathChecks.h"
#include "platform/services/Durability.h"
#include "platform/services/FileLink.h"
#include "platform/services/LongPath.h"
#include "platform/system/ScopedHandle.h"

namespace {

// The states with a record, the later first: a cut between the two names of a change leaves
// the later state's file standing.
const KeptState kRecordedStates[] = {KeptState::Undoing, KeptState::Watching, KeptState::Applying};

// Shared by every durable write in the folder; a leftover is overwritten by the next write or
// swept away by DiscardKeptFiles.
const WCHAR kRecordBeingWritten[] = TEXT("record.new");
const WCHAR kKeptFilesName[] = TEXT("old");

// None has no file and gives null, so a change of state is only for the three recorded states.
LPCWSTR RecordNameOf(KeptState state)
{
    switch (state) {
        case KeptState::Applying:
            return kApplyingStateName;
        case KeptState::Watching:
            return kWatchStateName;
        case KeptState::Undoing:
            return kUndoingStateName;
        case KeptState::None:
            break;
    }
    return nullptr;
}

// A file's contents made whole on disk under its final name: written beside it, flushed, and
// renamed in, so a cut leaves the old contents or the new ones.
bool WriteDurably(const CString& folder, LPCWSTR name, const CString& text)
{
    const CString temporary = folder + kRecordBeingWritten;
    {
        // The inner block closes the file before the rename: it is opened without sharing, so
        // Windows would refuse to move it while the handle is open.
        const CFileHandle file(CreateFileW(CLongPath(temporary), GENERIC_WRITE, 0, nullptr,
                                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid()) return false;
        // Bytes, without a terminator: "90/" is 3 units, hence 6 bytes where a unit takes two.
        const DWORD size = static_cast<DWORD>(text.GetLength() * sizeof(WCHAR));
        DWORD written = 0;
        if (!WriteFile(file, text.GetString(), size, &written, nullptr) || written != size ||
            !FlushFileBuffers(file))
            return false;
    }
    if (!MoveFileExW(CLongPath(temporary), CLongPath(folder + name), MOVEFILE_REPLACE_EXISTING))
        return false;
    // False here means that the new contents already stand under the final name, but their
    // directory entry may not be on disk yet.
    return MakeEntriesDurable(folder) != FALSE;
}

// A file that cannot be opened reads as empty text, which ParseRecord turns into state None.
CString ReadWholeText(const CString& path)
{
    CString text;
    const CFileHandle file(CreateFileW(CLongPath(path), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return text;
    WCHAR chunk[512];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0)
        text += CString(chunk, static_cast<int>(read / sizeof(WCHAR)));
    return text;
}

// "<seconds>/<name>/<name>/...": no file name holds a slash on either system.
CKeptRecord ParseRecord(KeptState state, const CString& text)
{
    CKeptRecord record;
    const int end = text.Find(TEXT('/'));
    // Rejects text without a slash (-1) and text with no digits before it (0). "90/a.dll/b.dll/"
    // has its first slash at 2, giving 90 seconds and the names "a.dll/b.dll/"; "90/" is valid and
    // lists no new names.
    if (end <= 0) return record;
    DWORD seconds = 0;
    for (int i = 0; i < end; ++i) {
        const WCHAR digit = text.GetAt(i);
        if (digit < TEXT('0') || digit > TEXT('9') || seconds > NORBE_CONFIRM_WITHIN_MOST)
            return record;
        seconds = seconds * 10 + static_cast<DWORD>(digit - TEXT('0'));
    }
    // Set only after the number has parsed, so every early return above leaves the state at None.
    record.state = state;
    record.seconds = seconds;
    record.newNames = text.Mid(end + 1);
    return record;
}

// Deletes the folder's files except those that keep accepts, and passes over sub-directories. The
// folder needs its trailing backslash, because names are appended directly.
template <class Keep>
void RemoveFolderContents(const CString& folder, Keep keep)
{
    WIN32_FIND_DATAW entry;
    const CFindHandle search(FindFirstFileW(CLongPath(folder + TEXT("*")), &entry));
    if (!search.IsValid()) return;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || keep(entry.cFileName)) continue;
        DeleteFileW(CLongPath(folder + entry.cFileName));
    } while (FindNextFileW(search, &entry));
}

}  // namespace

CString KeepFolderOf(const CInstallPaths& paths)
{
    return paths.updateDirectory + kKeepFolderName + TEXT('\\');
}

CString KeptFilesFolderOf(const CInstallPaths& paths)
{
    return KeepFolderOf(paths) + kKeptFilesName + TEXT('\\');
}

CKeptRecord ReadKeptRecord(const CInstallPaths& paths)
{
    const CString folder = KeepFolderOf(paths);
    for (const KeptState state : kRecordedStates) {
        const CString path = folder + RecordNameOf(state);
        if (!PathExists(path)) continue;
        // The first name found decides: if its text does not parse, the result is None and no
        // earlier state is tried.
        CKeptRecord record = ParseRecord(state, ReadWholeText(path));
        record.confirmed = IsConfirmed(paths);
        return record;
    }
    return CKeptRecord();
}

bool RecordApplying(const CInstallPaths& paths, DWORD seconds, const CString& newNames)
{
    CString text;
    text.Format(TEXT("%u/"), static_cast<unsigned>(seconds));
    text += newNames;
    return WriteDurably(KeepFolderOf(paths), kApplyingStateName, text);
}

bool ChangeKeptState(const CInstallPaths& paths, KeptState from, KeptState to)
{
    const CString folder = KeepFolderOf(paths);
    // The rename carries the contents along, so the seconds and new names written by
    // RecordApplying survive each change of state.
    if (!MoveFileExW(CLongPath(folder + RecordNameOf(from)), CLongPath(folder + RecordNameOf(to)),
                     MOVEFILE_REPLACE_EXISTING))
        return false;
    return MakeEntriesDurable(folder) != FALSE;
}

bool RecordConfirmation(const CInstallPaths& paths)
{
    return WriteDurably(KeepFolderOf(paths), kConfirmationName, CString(TEXT("1")));
}

bool IsConfirmed(const CInstallPaths& paths)
{
    // Presence alone counts; the "1" inside is not read here.
    return PathExists(KeepFolderOf(paths) + kConfirmationName);
}

void DiscardKeptFiles(const CInstallPaths& paths)
{
    const CString folder = KeepFolderOf(paths);
    const CString keptFiles = KeptFilesFolderOf(paths);
    RemoveFilesIn(keptFiles);
    // Must follow the removal of its files, since only an empty directory can be removed.
    RemoveDirectoryW(CLongPath(keptFiles));
    // The record goes last: until then a cut leaves a state that a later run finishes.
    RemoveFolderContents(folder, [](LPCWSTR name) {
        if (CString(kRolledBackName) == name) return true;
        for (const KeptState state : kRecordedStates)
            if (CString(RecordNameOf(state)) == name) return true;
        return false;
    });
    for (const KeptState state : kRecordedStates)
        DeleteFileW(CLongPath(folder + RecordNameOf(state)));
    RemoveDirectoryW(CLongPath(folder));  // stays while it holds the mark
    MakeEntriesDurable(paths.updateDirectory);
}

void LetUpdateStand(const CInstallPaths& paths)
{
    const CKeptRecord record = ReadKeptRecord(paths);
    // Only a watched update needs confirming; in any other state the kept files are discarded
    // straight away.
    if (record.state == KeptState::Watching && !record.confirmed) RecordConfirmation(paths);
    DiscardKeptFiles(paths);
}

bool MarkRolledBack(const CInstallPaths& paths)
{
    // DiscardKeptFiles may have removed the folder. If it still exists, this call fails harmlessly
    // and the write goes ahead.
    CreateDirectoryW(CLongPath(KeepFolderOf(paths)), nullptr);
    return WriteDurably(KeepFolderOf(paths), kRolledBackName, CString(TEXT("1")));
}

void ClearRolledBackMark(const CInstallPaths& paths)
{
    const CString folder = KeepFolderOf(paths);
    // Without a mark there is nothing to flush, and the folder is left as it is.
    if (!DeleteFileW(CLongPath(folder + kRolledBackName))) return;
    MakeEntriesDurable(folder);
    // Succeeds only on an empty folder, so one that still holds a record or kept files stays.
    RemoveDirectoryW(CLongPath(folder));
}
