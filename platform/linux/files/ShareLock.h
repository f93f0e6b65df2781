// The share locks of the layer's opens and deletions: flock(2) locks of an open file description.
#pragma once

#include <sys/file.h>

#include <cerrno>

#include "platform/linux/core/Errors.h"
#include "platform/linux/core/Interrupted.h"

// Takes operation (LOCK_SH or LOCK_EX) on fd without waiting: TRUE when held; FALSE with 32
// while another description holds a lock in the way. A lock the file system cannot take is no
// failure, as no other opener can hold one there either: ENOLCK, EINVAL, EOPNOTSUPP, and the
// EBADF of NFS, which emulates flock with byte-range locks and so refuses an exclusive lock on a
// descriptor opened for reading.
inline BOOL TakeShareLock(int fd, int operation)
{
    if (RetryInterrupted([&] { return flock(fd, operation | LOCK_NB); }) == 0) return TRUE;
    switch (errno) {
    case EWOULDBLOCK: return FailWith(ERROR_SHARING_VIOLATION);
    case ENOLCK:
    case EINVAL:
    case EOPNOTSUPP:
    case EBADF: return TRUE;
    default: return FailWithErrno();
    }
}
