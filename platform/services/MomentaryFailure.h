// Which failures of a file operation another program causes for a moment: a virus scanner, an
// indexer or the exiting main program's own teardown holding a file just after the program
// ended. Those are worth trying again shortly; every other failure stays what it is.
#pragma once

#include "platform/system/SystemApi.h"

// Whether error, from putting a file at destination, may clear by itself: a sharing or lock
// violation anywhere. Windows also refuses with 5 to replace a file that another handle holds
// with delete sharing, that runs as a program or whose deletion is pending until its last
// handle closes; there 5 counts when destination still exists as a file. Linux maps busy files
// (EBUSY, ETXTBSY) to 32 already, and its 5 is always a matter of rights.
bool IsMomentaryFailure(DWORD error, LPCWSTR destination);
