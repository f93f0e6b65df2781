// The directory lock on Windows: a file in the directory that one handle at a time can open.
// Windows checks sharing per file, not per path, so every spelling of the directory meets the
// one holder; Wine checks it in its server, per host device and inode, which comes to the same.
// A file rather than the directory itself: a handle of a directory that shares nothing would
// keep everyone else from opening it at all.
#include "platform/services/DirectoryLock.h"

#include "platform/classlib/AfxString.h"
#include "platform/services/LongPath.h"

namespace {

const WCHAR kLockFileName[] = L".norbe-lock";

// The polls of a holder's lock: soon at first (a holder that is about to end), then less often.
const DWORD kFirstDelay = 1;
const DWORD kLongestDelay = 100;
// A refused access is a lock file whose deletion is still under way (a scanner that opened it
// before its holder closed it keeps it a moment longer), or a directory this account may not
// change, which no wait mends: a few polls only.
const int kRefusalsBeforeGivingUp = 10;

CString LockFilePath(LPCWSTR directory)
{
    CString path = directory;
    if (!path.IsEmpty() && path.GetAt(path.GetLength() - 1) != '\\') path += L"\\";
    return path + kLockFileName;
}

// Deleting on close needs the right to delete, and no other access is asked for: the file
// holds nothing.
HANDLE OpenLockFile(LPCWSTR path)
{
    const HANDLE file = CreateFileW(CLongPath(path), DELETE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

}  // namespace

HANDLE TryDirectoryLock(LPCWSTR directory) { return OpenLockFile(LockFilePath(directory)); }

HANDLE WaitForDirectoryLock(LPCWSTR directory)
{
    const CString path = LockFilePath(directory);
    DWORD delay = kFirstDelay;
    int refusals = 0;
    for (;;) {
        const HANDLE lock = OpenLockFile(path);
        if (lock) return lock;
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED) {
            if (++refusals == kRefusalsBeforeGivingUp) return nullptr;
        } else if (error != ERROR_SHARING_VIOLATION) {
            return nullptr;
        }
        Sleep(delay);
        delay = delay * 2 < kLongestDelay ? delay * 2 : kLongestDelay;
    }
}
