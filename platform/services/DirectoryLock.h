// A lock that one process at a time holds on a directory, among the processes of every account
// and every session, by whatever path each of them reaches the directory: through a link, `..`,
// another letter case, a short name or a second drive letter. It belongs to the directory itself,
// not to a text of its path, and it leaves nothing behind.
//
// Linux: an exclusive flock of the directory, on a descriptor of its own; nothing is created.
// Windows: the hidden file ".norbe-lock" in the directory, opened with no sharing and deleted
// on close: it goes with its handle, also when its process is killed (the system closes the
// handles of a process that ends). One that a power loss left behind is taken over by the next
// holder and deleted at its close. Taking it needs the right to create and delete files in the
// directory.
#pragma once

#include "platform/system/SystemApi.h"

// Returns once no other process holds the directory's lock, with a handle that holds it until
// CloseHandle or the end of the process, so a killed holder frees it at once; no time limit.
// Null when the lock cannot be had, with the last-error code saying why: the directory cannot
// be opened, or its file system takes no locks (Linux: NFS without its lock service, ...).
HANDLE WaitForDirectoryLock(LPCWSTR directory);

// The same without waiting: null with 32 (ERROR_SHARING_VIOLATION) while another process holds
// the lock (Windows: also 5 while a holder's lock file is still being deleted).
HANDLE TryDirectoryLock(LPCWSTR directory);
