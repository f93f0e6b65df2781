/* The confirmation of an update on Linux: a file in the keep folder of the update folder beside
 * this program's executable, written whole and made durable before the call returns. */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdbool.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "contract/HandoverContract.h"
#include "last_error.h"
#include "norbe/handover.h"

static const char KEEP_FOLDER[] = "update/" NORBE_KEEP_FOLDER;

/* The keep folder of this program's install, opened; -1 with errno set when there is none. */
static int open_keep_folder(void)
{
    char path[PATH_MAX + sizeof KEEP_FOLDER];
    const ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
    if (length < 0) return -1;
    path[length] = '\0';
    char *slash = strrchr(path, '/');
    if (!slash) return errno = ENOENT, -1;
    strcpy(slash + 1, KEEP_FOLDER);
    return open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

static bool write_durably(int folder)
{
    static const char temporary[] = NORBE_CONFIRMATION_FILE ".new";
    const int file = openat(folder, temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) return false;
    const bool written = write(file, "1", 1) == 1 && fsync(file) == 0;
    const int error = errno;
    close(file);
    if (!written) return errno = error, false;
    return renameat(folder, temporary, folder, NORBE_CONFIRMATION_FILE) == 0 && fsync(folder) == 0;
}

int norbe_confirm_update(void)
{
    const int folder = open_keep_folder();
    if (folder < 0) return norbe_internal_outcome(0, errno == ENOENT ? 0 : errno);
    if (faccessat(folder, NORBE_WATCH_STATE_FILE, F_OK, 0) != 0) {
        const int error = errno;
        close(folder);
        return norbe_internal_outcome(0, error == ENOENT ? 0 : (errno = error));
    }
    const bool confirmed = write_durably(folder);
    const int error = errno;
    close(folder);
    return norbe_internal_outcome(confirmed, confirmed ? 0 : (errno = error));
}
