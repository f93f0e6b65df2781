/*
 * Compares device and inode together, since an inode number is unique only within its device; stat
 * follows links.
 */
#include "platform/services/FileIdentity.h"

#include <sys/stat.h>

#include "platform/linux/text/Names.h"

bool IsSameFile(LPCWSTR a, LPCWSTR b)
{
    struct stat first, second;
    return stat(LinuxPathOf(a).c_str(), &first) == 0 &&
           stat(LinuxPathOf(b).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}
