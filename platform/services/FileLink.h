// A second name for a file: both names stand for the same file, and removing either leaves the
// other whole. This is how the update keeps an old file while a new one takes its name, without
// ever leaving the name empty and without copying a byte.
#pragma once

#include "platform/system/SystemApi.h"

// TRUE when newPath names the file at existingPath too. FALSE with the system's code otherwise:
// 183 (ERROR_ALREADY_EXISTS) when newPath is taken, 17 (ERROR_NOT_SAME_DEVICE) across volumes,
// and a file system without links (FAT) refuses with its own code.
// Linux: link(2). Windows: CreateHardLinkW.
BOOL LinkFile(LPCWSTR existingPath, LPCWSTR newPath);

// Removes every file that folder holds (its sub-folders stay): the second names kept there,
// whatever their attributes. Read-only ones go too; one that another program holds on Windows
// stays. Linux: one unlinkat(2) a file, without the share rules of DeleteFileW, which no
// program meets in a folder of the updater's own.
void RemoveFilesIn(LPCWSTR folder);
