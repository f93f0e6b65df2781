// A second name for a file on Windows: a hard link of NTFS (FAT refuses it).
#include "platform/services/FileLink.h"

#include "platform/classlib/AfxString.h"
#include "platform/services/LongPath.h"
#include "platform/system/ScopedHandle.h"

BOOL LinkFile(LPCWSTR existingPath, LPCWSTR newPath)
{
    return CreateHardLinkW(CLongPath(newPath), CLongPath(existingPath), nullptr);
}

void RemoveFilesIn(LPCWSTR folder)
{
    const CString base(folder);
    WIN32_FIND_DATAW entry;
    const CFindHandle search(FindFirstFileW(CLongPath(base + TEXT("*")), &entry));
    if (!search.IsValid()) return;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const CString name = base + entry.cFileName;
        const CLongPath path(name);
        // Asked of the file itself, not of the listing: a second name's entry in its folder may
        // still show the attributes of when it was made.
        if (DeleteFileW(path) || GetLastError() != ERROR_ACCESS_DENIED) continue;
        SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);  // read-only
        DeleteFileW(path);
    } while (FindNextFileW(search, &entry));
}
