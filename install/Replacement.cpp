#include "install/Replacement.h"

#include "install/Retries.h"
#include "platform/services/LongPath.h"
#include "platform/services/ReplacingMove.h"

namespace {

// Windows refuses to replace a read-only file with 5. Its read-only attribute goes for the
// attempt and comes back when the attempt fails, so a failed update leaves the file as it found
// it. (On Linux mode bits never stand in the way of a rename, so this never comes into play.)
DWORD ReplaceReadOnly(const CString& staged, const CString& installed)
{
    const CLongPath installedPath(installed);
    const DWORD attributes = GetFileAttributesW(installedPath);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !(attributes & FILE_ATTRIBUTE_READONLY))
        return ERROR_ACCESS_DENIED;
    if (!SetFileAttributesW(installedPath, attributes & ~FILE_ATTRIBUTE_READONLY))
        return ERROR_ACCESS_DENIED;
    if (MoveReplacing(staged, installed)) return 0;
    const DWORD error = GetLastError();
    SetFileAttributesW(installedPath, attributes);
    return error;
}

DWORD AttemptReplacement(const CString& staged, const CString& installed)
{
    if (MoveReplacing(staged, installed)) return 0;
    const DWORD error = GetLastError();
    return error == ERROR_ACCESS_DENIED ? ReplaceReadOnly(staged, installed) : error;
}

}  // namespace

DWORD ReplaceInstalledFile(const CString& staged, const CString& installed)
{
    return RetryWhileMomentary([&] { return AttemptReplacement(staged, installed); }, installed);
}
