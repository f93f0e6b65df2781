// Where named mutexes live on Linux (the protocol is in docs/named-mutex.md): one directory per
// user that no other user can enter, and one lock file in it per name.
#pragma once

#include "platform/linux/mutex/MutexApi.h"
#include "platform/linux/core/Descriptor.h"
#include "platform/linux/core/Text.h"

// The user's directory for named objects: $XDG_RUNTIME_DIR when it is set to an absolute path,
// else /tmp/named-mutex-UID. Made with mode 0700 when missing; used only when it is a directory
// (not a symbolic link) owned by this user with mode 0700. Invalid, with the last error set, when
// it cannot be made or opened, and with ERROR_BAD_ENVIRONMENT (10) when it is not the user's
// own, or cannot be used: never with 5 or 183, which a caller would take for an existing mutex.
Descriptor OpenRuntimeDirectory();

// The lock file fileName in the directory, opened for reading and writing (created 0600 if
// missing), and readable and writable by its owner whatever the umask left or someone set: a
// lock file without those bits would shut out every later opener. Invalid, with the last error
// set (never 5), when it cannot be opened.
Descriptor OpenLockFile(const Descriptor& directory, const Text8& fileName);

// The lock file's name for a mutex name: "NAME.mutex", NAME in UTF-8 with a leading "Local\"
// dropped (the same namespace on Windows). Empty, with the last error set, for a name that would
// not stay one file name: another backslash as Windows refuses it (161 at the start, else 3), a
// slash or an unpaired surrogate (123), or a name too long for the file system (206).
Text8 MutexFileNameOf(LPCWSTR name);
