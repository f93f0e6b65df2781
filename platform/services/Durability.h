// Making finished file work survive a power loss. Each call is a barrier: what was written or
// renamed before it is on stable storage when it returns TRUE. On failure the last-error code
// says why; the work itself is not undone.
#pragma once

#include "platform/system/SystemApi.h"

// The data of every file in directory (not of its sub-directories), written by whatever program.
// Linux: one syncfs of the file system that holds the directory, which also writes out other
// files of that file system. Windows: a flush of each file the directory lists.
BOOL MakeFilesDurable(LPCWSTR directory);

// The names in directory: files created, deleted or renamed in it.
BOOL MakeEntriesDurable(LPCWSTR directory);
