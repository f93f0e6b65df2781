/*
 * Both checks rest on one attribute query each, so a path whose attributes cannot be read counts
 * as absent.
 */
#include "install/PathChecks.h"

#include "platform/services/LongPath.h"

bool PathExists(const CString& path)
{
    return GetFileAttributesW(CLongPath(path)) != INVALID_FILE_ATTRIBUTES;
}

bool IsFile(const CString& path)
{
    const DWORD attributes = GetFileAttributesW(CLongPath(path));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
