#include "platform/services/FileIdentity.h"

#include "platform/services/LongPath.h"
#include "platform/system/ScopedHandle.h"

namespace {

// Opened for nothing but its attributes, so a file that others hold, or a directory, opens too.
bool IdentityOf(LPCWSTR path, BY_HANDLE_FILE_INFORMATION& information)
{
    const CFileHandle file(
        CreateFileW(CLongPath(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.IsValid() && GetFileInformationByHandle(file, &information);
}

}  // namespace

bool IsSameFile(LPCWSTR a, LPCWSTR b)
{
    BY_HANDLE_FILE_INFORMATION first, second;
    return IdentityOf(a, first) && IdentityOf(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}
