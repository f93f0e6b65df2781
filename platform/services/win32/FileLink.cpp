// A second name for a file on Windows: a hard link of NTFS (FAT refuses it).
#include "platform/services/FileLink.h"

#include "platform/services/LongPath.h"

BOOL LinkFile(LPCWSTR existingPath, LPCWSTR newPath)
{
    return CreateHardLinkW(CLongPath(newPath), CLongPath(existingPath), nullptr);
}
