// What is at a path, as the install's steps ask it: a long path is taken as it stands.
#pragma once

#include "platform/classlib/AfxString.h"

// Whether anything (a file or a directory) is at path.
bool PathExists(const CString& path);

// Whether a file, not a directory, is at path.
bool IsFile(const CString& path);
