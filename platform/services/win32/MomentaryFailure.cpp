#include "platform/services/MomentaryFailure.h"

#include "platform/services/LongPath.h"

// A directory, or nothing at all, in destination's place is no holder's doing. (Rights that
// deny the replacement of a file look alike from here; they cost the retry budget, no more.)
bool IsMomentaryFailure(DWORD error, LPCWSTR destination)
{
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return true;
    if (error != ERROR_ACCESS_DENIED) return false;
    const DWORD attributes = GetFileAttributesW(CLongPath(destination));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
