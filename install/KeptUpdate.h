// What an update that the new main program is to confirm keeps, in a folder of the update
// directory (HandoverContract.h names it): a second name for every installed file that the
// update replaced, in its sub-folder "old", and a record of the update's state and of the names
// that it brought new. The record's file name is the state, so that each change of state is one
// rename, made durable before the next step that destroys anything.
#pragma once

#include "install/InstallPaths.h"

enum class KeptState {
    None,      // no update waits for its confirmation
    Applying,  // the old files are kept, the new ones are being moved in
    Watching,  // the new version is in; its main program has not confirmed it yet
    Undoing,   // the new main program ended unconfirmed: the old files are going back
};

struct CKeptRecord {
    KeptState state = KeptState::None;
    DWORD seconds = 0;  // the window the main program asked for
    CString newNames;   // the names the update brought new, each followed by a slash
    bool confirmed = false;
};

// The folder, with its trailing backslash, and the sub-folder of the kept files.
CString KeepFolderOf(const CInstallPaths& paths);
CString KeptFilesFolderOf(const CInstallPaths& paths);

// The record as the folder holds it; state None when there is none (or it cannot be read).
CKeptRecord ReadKeptRecord(const CInstallPaths& paths);

// Writes the record of an update that is being applied, durably; false when it could not.
bool RecordApplying(const CInstallPaths& paths, DWORD seconds, const CString& newNames);

// Changes the state from one to the other, durably; false when it could not.
bool ChangeKeptState(const CInstallPaths& paths, KeptState from, KeptState to);

// The confirmation of the update being watched, made durable: what the main program's library
// records, and what a hand-over with a next update staged counts as.
bool RecordConfirmation(const CInstallPaths& paths);
bool IsConfirmed(const CInstallPaths& paths);

// Removes the kept files, the record and the confirmation: the update has been undone, or was
// confirmed. The mark of a rolled-back set stays, and with it the folder.
void DiscardKeptFiles(const CInstallPaths& paths);

// The update stands: confirmed durably first (a run cut short in the removal then finds it
// confirmed, not a half-kept old version to undo with), then the kept files go.
void LetUpdateStand(const CInstallPaths& paths);

// The mark of a staged set that was rolled back: the library then reports no update pending,
// so the set is applied again only on an explicit hand-over, which clears the mark.
bool MarkRolledBack(const CInstallPaths& paths);
void ClearRolledBackMark(const CInstallPaths& paths);

// Calls visit for each name in the slash-ended list.
template <class Visit>
void ForEachListedName(const CString& names, Visit visit)
{
    for (int start = 0, end; (end = names.Find(TEXT('/'), start)) != -1; start = end + 1)
        visit(names.Mid(start, end - start));
}
