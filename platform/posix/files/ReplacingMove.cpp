/*
 * One MoveFileExW call does the whole move; its result passes through unchanged.
 */
#include "ReplacingMove.h"

BOOL MoveReplacing(LPCWSTR source, LPCWSTR destination)
{
    return MoveFileExW(source, destination, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
}
