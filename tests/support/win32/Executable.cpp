/*
 * Changes nothing and reports success: Windows files have no executable bit.
 */
#include "Executable.h"

bool SetExecutable(const CString&, bool) { return true; }
