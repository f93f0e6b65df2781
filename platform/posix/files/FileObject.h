// What a file handle is on Linux: an open descriptor, the access it was opened for (Windows
// refuses a write on a handle opened for reading with 5, where Linux would say EBADF), and its
// count among the held files (HeldFiles.h).
#pragma once

#include <sys/types.h>

#include <utility>

#include "Descriptor.h"
#include "HeldFiles.h"
#include "KernelObject.h"

struct FileObject : KernelObjectOfKind<KernelObjectKind::File> {
    FileObject(Descriptor fd, DWORD accessGranted, HeldFileCount heldCount)
        : descriptor(std::move(fd)), access(accessGranted), count(std::move(heldCount))
    {
    }

    Descriptor descriptor;
    DWORD access;  // GENERIC_READ and/or GENERIC_WRITE
    HeldFileCount count;  // given back before the descriptor closes
    // Where the descriptor stands, kept as reads, writes and moves go (the descriptor is this
    // handle's alone): asking for the position then takes no system call. -1 when not known.
    off_t position = -1;
};
