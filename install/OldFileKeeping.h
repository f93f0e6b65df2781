// Before an update that its new main program is to confirm: every installed file that a staged
// file will replace gets a second name in the keep folder (KeptUpdate.h), so the replacing
// rename leaves the old file there rather than destroying it, and the install's names are never
// empty. The names that the update brings new are recorded, so that an undo can take them back.
#pragma once

#include "install/InstallPaths.h"

// true once every replaced file is kept and the record says "applying", all durably; false
// (with nothing kept) when a file could not be kept, say on a file system without hard links:
// the update then goes on as one that nobody confirms.
bool KeepOldFiles(const CInstallPaths& paths, DWORD seconds);
