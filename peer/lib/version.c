/*
 * Returns the version compiled into the library, not its caller's header.
 */
#include "norbe/handover.h"

const char *norbe_version(void) { return NORBE_VERSION_STRING; }
