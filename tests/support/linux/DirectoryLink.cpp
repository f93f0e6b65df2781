/*
 * Finds a second file system for tests and makes symbolic links, translating paths to Linux form
 * first.
 */
#include "DirectoryLink.h"

#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "TestFiles.h"
#include "platform/linux/text/Names.h"

namespace {

bool OnAnotherFileSystem(const char* directory, const Text8& than)
{
    struct stat there, here;
    // Different device numbers mean different file systems; write access is needed because tests
    // make directories there.
    return stat(directory, &there) == 0 && S_ISDIR(there.st_mode) &&
           stat(than.c_str(), &here) == 0 && there.st_dev != here.st_dev &&
           access(directory, W_OK) == 0;
}

}  // namespace

CString OtherFileSystemRoot()
{
    return OnAnotherFileSystem("/dev/shm", LinuxPathOf(TempRoot())) ? CString(TEXT("\\dev\\shm\\"))
                                                                    : CString();
}

bool MakeDirectoryLink(const CString& link, const CString& target)
{
    // symlink takes the target first and the link second.
    return symlink(LinuxPathOf(target).c_str(), LinuxPathOf(link).c_str()) == 0;
}
