// A file held open by a test or a test program, to put it in the updater's way.
#pragma once

#include "platform/classlib/AfxString.h"

// Opened (made if need be) for writing with no sharing: on Windows nobody may delete or open it
// while the handle lives.
inline HANDLE HoldExclusively(const CString& path)
{
    return CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}
