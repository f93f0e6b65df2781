#include "handover_mutex.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "contract/HandoverContract.h"

enum { OWNER_BYTE = 0, OPEN_BYTE = 1, GUARD_BYTE = 2 };

static const char MUTEX_FILE_NAME[] = NORBE_HANDOVER_MUTEX_NAME ".mutex";

static int lock_byte(int fd, int command, short type, off_t byte)
{
    struct flock lock = {.l_type = type, .l_whence = SEEK_SET, .l_start = byte, .l_len = 1};
    int result;
    while ((result = fcntl(fd, command, &lock)) != 0 && command == F_OFD_SETLKW && errno == EINTR) {
    }
    return result;
}

/* Whether another description holds the open byte, that is, has the mutex open. */
static int probe_open_byte(int fd, bool *held)
{
    struct flock probe = {.l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = OPEN_BYTE, .l_len = 1};
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return -1;
    *held = probe.l_type != F_UNLCK;
    return 0;
}

/* XDG_RUNTIME_DIR when it is an absolute path (a relative one is no session's directory),
 * otherwise a directory of the user's own under /tmp. */
static int runtime_directory_path(char *path, size_t size)
{
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    const int length = runtime && runtime[0] == '/'
                           ? snprintf(path, size, "%s", runtime)
                           : snprintf(path, size, "/tmp/named-mutex-%lu", (unsigned long)geteuid());
    if (length < 0 || (size_t)length >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return 0;
}

static bool is_private_directory(const struct stat *status)
{
    return S_ISDIR(status->st_mode) && status->st_uid == geteuid() &&
           (status->st_mode & 0777) == 0700;
}

/* The runtime directory, made if missing, and refused unless it is the user's own and closed to
 * everyone else: otherwise another user could plant, hold or lock the mutex file. */
static int open_runtime_directory(void)
{
    char path[4096];
    if (runtime_directory_path(path, sizeof path) != 0) return -1;
    const bool made = mkdir(path, 0700) == 0;
    if (!made && errno != EEXIST) return -1;
    const int directory = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0) return -1;
    struct stat status;
    bool examined = fstat(directory, &status) == 0;
    if (examined && made && (status.st_mode & 0777) != 0700) /* the umask took bits away */
        examined = fchmod(directory, 0700) == 0 && fstat(directory, &status) == 0;
    if (!examined || !is_private_directory(&status)) {
        const int error = examined ? EACCES : errno;
        close(directory);
        errno = error;
        return -1;
    }
    return directory;
}

int norbe_internal_open_handover_mutex(bool *existed)
{
    const int directory = open_runtime_directory();
    if (directory < 0) return -1;
    const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    int fd = openat(directory, MUTEX_FILE_NAME, flags, 0600);
    /* A file left without its owner's access (by a umask, or by hand) is given it back, once:
     * otherwise no later hand-over of this user's could open it. */
    if (fd < 0 && errno == EACCES &&
        fchmodat(directory, MUTEX_FILE_NAME, 0600, AT_SYMLINK_NOFOLLOW) == 0)
        fd = openat(directory, MUTEX_FILE_NAME, flags, 0600);
    const int open_error = errno;
    close(directory);
    if (fd < 0) {
        errno = open_error;
        return -1;
    }
    /* Made just now under a umask that took the owner's bits away: mended the same way. */
    struct stat status;
    if (fstat(fd, &status) == 0 && (status.st_mode & 0600) != 0600)
        fchmod(fd, (status.st_mode & 07777) | 0600);
    /* The guard makes "is it open already?" and "now it is open" one step for all creators. */
    if (lock_byte(fd, F_OFD_SETLKW, F_WRLCK, GUARD_BYTE) != 0 || probe_open_byte(fd, existed) != 0 ||
        lock_byte(fd, F_OFD_SETLK, F_RDLCK, OPEN_BYTE) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    lock_byte(fd, F_OFD_SETLK, F_UNLCK, GUARD_BYTE);
    return fd;
}

int norbe_internal_own_mutex(int fd, bool try_only)
{
    if (lock_byte(fd, try_only ? F_OFD_SETLK : F_OFD_SETLKW, F_WRLCK, OWNER_BYTE) == 0) return 0;
    if (errno == EACCES) errno = EAGAIN; /* some kernels report a held lock so */
    return -1;
}

void norbe_internal_release_mutex(int fd) { lock_byte(fd, F_OFD_SETLK, F_UNLCK, OWNER_BYTE); }
