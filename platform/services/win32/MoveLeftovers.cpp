#include "platform/services/MoveLeftovers.h"

#include "platform/classlib/AfxString.h"
#include "platform/system/ScopedHandle.h"

namespace {

// The suffix of a copy in progress beside its destination (ReplacingMove.cpp).
const WCHAR kCopySuffix[] = L".norbe-copy";

}  // namespace

void RemoveMoveLeftovers(LPCWSTR directory)
{
    const CString folder(directory);
    WIN32_FIND_DATAW entry;
    const CFindHandle search(FindFirstFileW(folder + TEXT("*") + kCopySuffix, &entry));
    if (!search.IsValid()) return;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const CString path = folder + entry.cFileName;
        // A short-name match of the pattern ("X.NOR~1") is no copy of ours.
        const int suffixLength = sizeof kCopySuffix / sizeof kCopySuffix[0] - 1;
        if (path.Mid(path.GetLength() - suffixLength).Compare(kCopySuffix) != 0) continue;
        SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path);
    } while (FindNextFileW(search, &entry));
}
