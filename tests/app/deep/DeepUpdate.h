// One whole update of a deep install, checked: the table rows of the deep tests.
#pragma once

struct DepthCase {
    const char* row;
    int updaterLength;  // of the updater's path, in UTF-16 units (Linux: bytes, all ASCII)
};

// Stages a new main program, a replacement and a new file (and a sub-directory that stays) in a
// DeepInstall of the row's depth, runs the updater as the main program's hand-over does, and
// expects the files in place, a clean log and the relaunched main program. Where the system
// starts no program as deep as the main program (Wine 8 from MAX_PATH units on), the log's last
// line must give the code of that failure instead.
void ExpectDeepUpdate(const DepthCase& c);
