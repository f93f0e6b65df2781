// What a file handle is on Linux: an open descriptor and the access it was opened for (Windows
// refuses a write on a handle opened for reading with 5, where Linux would say EBADF).
#pragma once

#include <utility>

#include "platform/linux/core/Descriptor.h"
#include "platform/linux/core/KernelObject.h"

struct FileObject : KernelObjectOfKind<KernelObjectKind::File> {
    FileObject(Descriptor fd, DWORD accessGranted)
        : descriptor(std::move(fd)), access(accessGranted)
    {
    }

    Descriptor descriptor;
    DWORD access;  // GENERIC_READ and/or GENERIC_WRITE
};
