#include "platform/services/ReplacingMove.h"

#include "platform/services/LongPath.h"
#include "platform/system/ScopedHandle.h"

namespace {

// destination + a suffix no install's file has: hidden beside it, on its volume.
CString TemporaryBeside(LPCWSTR destination) { return CString(destination) + L".norbe-copy"; }

// The failure that got us here is what the caller learns, not that of the clean-up.
void RemoveKeepingError(LPCWSTR path)
{
    const DWORD error = GetLastError();
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path);
    SetLastError(error);
}

// source and destination as the file calls take them (LongPath.h).
BOOL MoveAcrossVolumes(LPCWSTR source, LPCWSTR destination)
{
    const CString temporaryPath = TemporaryBeside(destination);
    const CLongPath temporary(temporaryPath);
    // A temporary that a killed run left is a copy whose source still stands: of no use.
    SetFileAttributesW(temporary, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(temporary);
    if (!CopyFileW(source, temporary, TRUE)) {
        RemoveKeepingError(temporary);
        return FALSE;
    }
    // Its data on disk before it replaces anything, as a move within a volume would have it.
    const DWORD attributes = GetFileAttributesW(temporary);
    SetFileAttributesW(temporary, FILE_ATTRIBUTE_NORMAL);
    BOOL flushed;
    {
        const CFileHandle copy(CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
        flushed = copy.IsValid() && FlushFileBuffers(copy);
    }
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(temporary, attributes);
    if (!flushed ||
        !MoveFileExW(temporary, destination, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        RemoveKeepingError(temporary);
        return FALSE;
    }
    return DeleteFileW(source);
}

}  // namespace

BOOL MoveReplacing(LPCWSTR source, LPCWSTR destination)
{
    const CLongPath from(source);
    const CLongPath to(destination);
    if (MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING)) return TRUE;
    if (GetLastError() != ERROR_NOT_SAME_DEVICE) return FALSE;
    return MoveAcrossVolumes(from, to);
}
