#include "ReplacingMove.h"

#include <cwchar>

#include "ScopedHandle.h"

namespace {

// destination + a suffix no install's file has: hidden beside it, on its volume.
BOOL TemporaryBeside(LPCWSTR destination, WCHAR (&temporary)[MAX_PATH])
{
    static const WCHAR kSuffix[] = L".norbe-copy";
    const size_t length = std::wcslen(destination);
    if (length + sizeof kSuffix / sizeof kSuffix[0] > MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    std::wmemcpy(temporary, destination, length);
    std::wmemcpy(temporary + length, kSuffix, sizeof kSuffix / sizeof kSuffix[0]);
    return TRUE;
}

// The failure that got us here is what the caller learns, not that of the clean-up.
void RemoveKeepingError(LPCWSTR path)
{
    const DWORD error = GetLastError();
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path);
    SetLastError(error);
}

BOOL MoveAcrossVolumes(LPCWSTR source, LPCWSTR destination)
{
    WCHAR temporary[MAX_PATH];
    if (!TemporaryBeside(destination, temporary)) return FALSE;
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
    if (MoveFileExW(source, destination, MOVEFILE_REPLACE_EXISTING)) return TRUE;
    if (GetLastError() != ERROR_NOT_SAME_DEVICE) return FALSE;
    return MoveAcrossVolumes(source, destination);
}
