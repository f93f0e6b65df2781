// Putting a staged file in the place of an installed one without ever destroying the old one:
// one replacing rename, so the name holds the old file until the new one holds it. When the
// new file cannot come in, the old one is where it was, as it was.
#pragma once

#include "platform/classlib/AfxString.h"

// 0 when the file at staged has taken the place of installed (or a name not taken before), else
// the system's error code of the last attempt. A read-only installed file is no obstacle (as
// installers allow), and what another program holds for a moment is waited out (Retries.h).
DWORD ReplaceInstalledFile(const CString& staged, const CString& installed);
