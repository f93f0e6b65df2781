// Whether two paths name one file or directory, however each is spelt: through a link, a second
// drive letter, another letter case, a short name or `..`. Two texts say nothing of that; the
// file system's identity of the file does (Windows: the volume's serial number and the file's
// index; Linux: device and inode, links followed).
#pragma once

#include "platform/system/SystemApi.h"

// False when either path cannot be looked at.
bool IsSameFile(LPCWSTR a, LPCWSTR b);
