// The process that started this one.
#pragma once

#include "platform/classlib/AfxString.h"

// Returns once the process that started this one has ended, when that process is still running
// the program at image and began before this one (so an unrelated process that has got its id
// since is never waited for); returns at once in every other case, including when it cannot
// tell. No time limit.
//
// Windows: a process's image and the files it holds can outlive its release of a mutex (a
// program that lets go before its own clean-up, a mutex owned by a thread that ended before its
// process), and a running image cannot be deleted. Linux: returns at once, since a running
// image, and any file a process has open, can be deleted and replaced there.
void WaitForStarterToEnd(LPCWSTR image);
