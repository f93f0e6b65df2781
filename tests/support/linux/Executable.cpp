/*
 * Switches a file's execute bits through chmod, keeping its other mode bits.
 */
#include "Executable.h"

#include <sys/stat.h>

#include "platform/linux/text/Names.h"

bool SetExecutable(const CString& path, bool executable)
{
    const Text8 linuxPath = LinuxPathOf(path);
    struct stat status;
    if (stat(linuxPath.c_str(), &status) != 0) return false;
    const mode_t mode = status.st_mode & 07777;
    // Shifting read bits by two gives execute bits: 0640 yields 0110, so 0750.
    const mode_t executeBits = (mode & 0444) >> 2;  // execute where there is read
    return chmod(linuxPath.c_str(), executable ? mode | executeBits : mode & ~0111) == 0;
}
