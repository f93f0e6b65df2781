// Durability on Windows. Neither NTFS nor FAT orders file data before the renames and deletions
// that follow it: NTFS journals its metadata only, and its lazy writer puts cached data on disk
// later, so after a power loss a renamed file can stand under its new name with zeros where its
// data were; FAT journals nothing, and a cut may leave a directory entry over clusters never
// written. A rename within one volume is no flush either (MOVEFILE_WRITE_THROUGH only makes a
// move across volumes, a copy, wait for its data). So both barriers flush for real.
//
// Windows has no flush of one volume for an ordinary user (a volume handle needs administrator
// rights), hence one FlushFileBuffers per listed file. A file that cannot be opened for writing
// (read-only, or in use, as the running updater's own image is) is left as it is.
#include "platform/services/Durability.h"

#include "platform/services/LongPath.h"
#include "platform/system/ScopedHandle.h"

namespace {

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

BOOL Flush(LPCWSTR path, DWORD flags)
{
    const CFileHandle file(CreateFileW(CLongPath(path), GENERIC_WRITE, kShareAll, nullptr,
                                       OPEN_EXISTING, flags, nullptr));
    return file.IsValid() && FlushFileBuffers(file);
}

}  // namespace

// One string serves every entry, so that after the first few no file needs memory of its own.
BOOL MakeFilesDurable(LPCWSTR directory)
{
    const CString base = directory;
    CString path = base + L"*";
    WIN32_FIND_DATAW entry;
    const CFindHandle search(FindFirstFileW(CLongPath(path), &entry));
    if (!search.IsValid()) return FALSE;
    DWORD firstError = ERROR_SUCCESS;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        path = base;
        path += entry.cFileName;
        if (!Flush(path, FILE_ATTRIBUTE_NORMAL) && firstError == ERROR_SUCCESS)
            firstError = GetLastError();
    } while (FindNextFileW(search, &entry));
    SetLastError(firstError);
    return firstError == ERROR_SUCCESS;
}

// NTFS writes its metadata log in order, so flushing the directory's handle puts every earlier
// rename and deletion of the volume on disk. FAT may refuse a directory handle for writing;
// Wine turns the flush into an fsync of the host's directory, which is the right call there.
BOOL MakeEntriesDurable(LPCWSTR directory)
{
    return Flush(directory, FILE_FLAG_BACKUP_SEMANTICS);
}
