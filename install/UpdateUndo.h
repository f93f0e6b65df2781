// Undoing an update whose new main program ended without confirming it: every kept old file back
// under its name, each in one replacing rename (the main program first, so the install is never
// without one), and every file of the update back in the update directory, so nothing is lost.
// Each step can be repeated: a run that was cut short is finished by the next.
#pragma once

#include "install/InstallPaths.h"
#include "install/KeptUpdate.h"
#include "log/LogFile.h"

// log is null when the log could not be opened. Logs each kept file that comes back.
void UndoUpdate(const CInstallPaths& paths, const CKeptRecord& record, CLogFile* log);
