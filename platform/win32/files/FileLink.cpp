// A second name for a file on Windows: a hard link of NTFS (FAT refuses it).
#include "FileLink.h"

#include "LongPath.h"

BOOL LinkFile(LPCWSTR existingPath, LPCWSTR newPath)
{
    return CreateHardLinkW(CLongPath(newPath), CLongPath(existingPath), nullptr);
}
