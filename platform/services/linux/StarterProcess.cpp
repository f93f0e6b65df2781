#include "platform/services/StarterProcess.h"

// Nothing to wait for: Linux deletes and replaces a running image, or a file that a process has
// open, as it would any other file.
void WaitForStarterToEnd(LPCWSTR) {}
