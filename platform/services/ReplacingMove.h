// Putting a file in another's place without ever destroying the other: what the update does with
// each staged file. Within a volume it is one replacing rename. Across volumes a plain replacing
// move would copy over the old file, which a failure half-way would leave half overwritten; so
// the copy is made under a temporary name beside the destination, complete before it replaces
// anything, and the source goes last.
#pragma once

#include "platform/system/SystemApi.h"

// TRUE when the file at source stands at destination and source is gone. FALSE with the
// system's code otherwise; then destination holds what it held before, or, when only the
// source's removal failed at the end of a move across volumes, already the new file (whole)
// beside a source that stayed.
// Linux: MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED, which does exactly
// this and refuses at once a source it could not remove. Windows: MoveFileExW within a volume;
// across volumes CopyFileW to a temporary name, MoveFileExW over the destination, DeleteFileW.
BOOL MoveReplacing(LPCWSTR source, LPCWSTR destination);
