/* Whether an update waits in the updater's folder, by the rule the updater promotes files with. */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdbool.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kept_state.h"
#include "last_error.h"
#include "norbe/handover.h"

/* Whether the entry name of the folder is what the updater moves: anything but a directory (a
 * link to one included) and the updater itself, under its name or as the same file. */
static bool is_staged(int folder, const char *name, const char *updater_name,
                      const struct stat *updater)
{
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0 || strcmp(name, updater_name) == 0)
        return false;
    struct stat status;
    /* An entry that cannot be followed (a dangling link) is moved as a file. */
    if (fstatat(folder, name, &status, 0) != 0) return true;
    if (S_ISDIR(status.st_mode)) return false;
    return !updater || status.st_dev != updater->st_dev || status.st_ino != updater->st_ino;
}

int norbe_update_pending(const char *updater_path)
{
    if (!updater_path) return norbe_internal_outcome(0, errno = EINVAL);
    if (!*updater_path) return norbe_internal_outcome(0, errno = ENOENT);
    const char *slash = strrchr(updater_path, '/');
    const char *updater_name = slash ? slash + 1 : updater_path;
    char *folder_path =
        slash ? strndup(updater_path, (size_t)(slash - updater_path) + 1) : strdup(".");
    if (!folder_path) return norbe_internal_outcome(0, errno);
    const int folder = open(folder_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    free(folder_path);
    if (folder < 0) return norbe_internal_outcome(0, errno);
    struct stat updater;
    const bool updater_known = fstatat(folder, updater_name, &updater, 0) == 0;
    DIR *listing = fdopendir(folder);
    if (!listing) {
        const int error = errno;
        close(folder);
        return norbe_internal_outcome(0, errno = error);
    }
    bool pending = false;
    const struct dirent *entry;
    errno = 0;
    while (!pending && (entry = readdir(listing)))
        pending = is_staged(folder, entry->d_name, updater_name, updater_known ? &updater : NULL);
    const int error = pending ? 0 : errno;
    struct norbe_kept_state kept;
    norbe_internal_read_kept_state(dirfd(listing), &kept);
    closedir(listing);
    if (error) return norbe_internal_outcome(0, errno = error);
    return norbe_internal_outcome(norbe_internal_update_waits(pending, &kept), 0);
}
