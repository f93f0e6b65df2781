// Second names of files on Linux: link(2), which never follows nor replaces anything; their
// removal by unlinkat(2).
#include "platform/services/FileLink.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/linux/core/Descriptor.h"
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

void RemoveFilesIn(LPCWSTR folder)
{
    Descriptor opened(open(LinuxPathOf(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened) return;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(fdopendir(opened.get()), closedir);
    if (!listing) return;
    opened.release();  // the listing's now
    while (const dirent* entry = readdir(listing.get())) {
        if (entry->d_type == DT_DIR) continue;
        unlinkat(dirfd(listing.get()), entry->d_name, 0);  // a directory of unknown type refuses
    }
}
