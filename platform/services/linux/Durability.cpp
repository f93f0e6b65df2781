// Durability on Linux. A program that stages files rarely flushes them, and ext4 (like other
// file systems with delayed allocation) may commit a later rename or deletion before the data of
// the files it names: after a power cut the names are there and the files empty. So the staged
// files are written out before the first of them replaces anything, and the renames are
// committed before anyone is told the update is done.
//
// One syncfs rather than an fsync per file: one journal commit for the whole update instead of
// one per file, at the price of also writing out whatever else is dirty on that file system.
#include "platform/services/Durability.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/linux/core/Descriptor.h"
#include "platform/linux/core/Errors.h"
#include "platform/linux/text/Names.h"

namespace {

// Opens the directory and hands its descriptor to flush (syncfs or fsync).
BOOL FlushThrough(LPCWSTR directory, int (*flush)(int))
{
    const Text8 path = LinuxPathOf(directory);
    const Descriptor fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return FailWithPathErrno(path);
    if (flush(fd.get()) != 0) return FailWithErrno();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace

BOOL MakeFilesDurable(LPCWSTR directory) { return FlushThrough(directory, syncfs); }

// A directory's fsync commits its entries; on ext4 it commits the whole journal up to now, so
// the deletions before the renames are in too.
BOOL MakeEntriesDurable(LPCWSTR directory) { return FlushThrough(directory, fsync); }
