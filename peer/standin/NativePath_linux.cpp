#include "NativePath.h"
#include "platform/linux/text/Names.h"

// Slashes for backslashes, mapped characters back to the bytes of the Linux name.
std::string NativePathOf(const CString& path) { return LinuxPathOf(path).c_str(); }
