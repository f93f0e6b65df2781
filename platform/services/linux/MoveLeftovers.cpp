/*
 * Walks the directory once and unlinks entries whose names start with kMoveTemporaryPrefix; a
 * failed unlink is passed over.
 */
#include "platform/services/MoveLeftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/linux/core/Descriptor.h"
#include "platform/linux/files/MoveTemporary.h"
#include "platform/linux/text/Names.h"

void RemoveMoveLeftovers(LPCWSTR directory)
{
    const int fd = open(LinuxPathOf(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* const listing = fdopendir(fd);
    if (!listing) {
        // fdopendir takes the descriptor over only when it succeeds; from then on closedir closes
        // it.
        close(fd);
        return;
    }
    const size_t prefixLength = sizeof kMoveTemporaryPrefix - 1;
    while (const dirent* entry = readdir(listing)) {
        if (std::strncmp(entry->d_name, kMoveTemporaryPrefix, prefixLength) != 0) continue;
        if (entry->d_type == DT_DIR) continue;  // never ours
        // A directory whose d_type is DT_UNKNOWN can get here, but unlinkat without AT_REMOVEDIR
        // refuses it.
        unlinkat(dirfd(listing), entry->d_name, 0);
    }
    closedir(listing);
}
