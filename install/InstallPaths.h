// Where the update works: everything follows from the updater's own location. The updater runs
// from the update directory, a sub-directory of the install directory.
#pragma once

#include "platform/classlib/AfxString.h"

struct CInstallPaths {
    CString updateDirectory;     // the module path up to and including its last backslash
    CString ownFileName;         // the module path after its last backslash
    CString installDirectory;    // the update directory's parent, with its trailing backslash
    CString mainExecutablePath;  // install directory + the main program's file name
    CString logPath;             // install directory + the update log's file name
};

// The paths of the running updater, of any length the system gives (the query's buffer grows
// from MAX_PATH up to kLongestPath units, LongPath.h). When its location is unknown (the query
// failed, or the path did not fit even the largest buffer), or the two file names are missing
// from the resources, every member is empty.
CInstallPaths DeriveInstallPaths();

// The paths for a module path query's outcome: the buffer it filled and its result. A result of
// 0 or of the buffer's whole size (a path cut short) gives empty paths.
CInstallPaths InstallPathsFromModuleQuery(LPCWSTR buffer, DWORD bufferSize, DWORD queryResult);
