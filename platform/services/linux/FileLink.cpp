// A second name for a file on Linux: link(2), which never follows nor replaces anything.
#include "platform/services/FileLink.h"

#include <unistd.h>

#include <cerrno>

#include "platform/linux/core/Errors.h"
#include "platform/linux/text/Names.h"

BOOL LinkFile(LPCWSTR existingPath, LPCWSTR newPath)
{
    const Text8 from = LinuxPathOf(existingPath);
    const Text8 to = LinuxPathOf(newPath);
    if (link(from.c_str(), to.c_str()) == 0) return TRUE;
    if (errno == EEXIST) return FailWith(ERROR_ALREADY_EXISTS);
    if (errno == EXDEV) return FailWith(ERROR_NOT_SAME_DEVICE);
    return FailWithPathErrno(from);
}
