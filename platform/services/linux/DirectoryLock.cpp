// The directory lock on Linux: flock on the directory. A flock belongs to the open file
// description, and through it to the directory's inode, whatever path opened it, and it binds
// every account that may open the directory at all. The kernel drops it when its last
// descriptor closes, also when the process dies. The descriptor is close-on-exec, so a program
// the holder starts never holds it.
//
// The layer's share locks (Files.cpp) never meet this one: they are taken on files only.
#include "platform/services/DirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <utility>

#include "platform/linux/core/Errors.h"
#include "platform/linux/core/Interrupted.h"
#include "platform/linux/files/FileObject.h"
#include "platform/linux/text/Names.h"

namespace {

// Opens the directory and takes its lock by lock (LOCK_EX, or LOCK_EX | LOCK_NB).
HANDLE LockDirectory(LPCWSTR directory, int lock)
{
    const Text8 path = LinuxPathOf(directory);
    // Read-only is all a flock needs; an O_PATH descriptor would not do (EBADF).
    Descriptor fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        FailWithPathErrno(path);
        return nullptr;
    }
    // A file system that cannot lock (ENOLCK, EOPNOTSUPP, EBADF on some NFS mounts) fails here.
    if (RetryInterrupted([&] { return flock(fd.get(), lock); }) != 0) {
        if (errno == EWOULDBLOCK)
            FailWith(ERROR_SHARING_VIOLATION);
        else
            FailWithErrno();
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return HandleOf(new FileObject(std::move(fd), 0));
}

}  // namespace

HANDLE WaitForDirectoryLock(LPCWSTR directory) { return LockDirectory(directory, LOCK_EX); }

HANDLE TryDirectoryLock(LPCWSTR directory) { return LockDirectory(directory, LOCK_EX | LOCK_NB); }
