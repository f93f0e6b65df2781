// The updater run in a child process that confines itself first: as another account, with a
// read-only view of a directory, or with one system call refused as some hosts refuse it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "TestProcess.h"

enum class Confinement { OtherAccount, ReadOnlyMount, RefusedCall };

// What the updater's process does to itself before it becomes the updater.
struct Setting {
    Confinement confinement = Confinement::OtherAccount;
    uid_t uid = 0;
    gid_t gid = 0;
    std::string updateDirectory;  // Linux path
    // RefusedCall: the system call that fails, and with which errno.
    long refusedCall = -1;
    int refusedErrno = 0;
};

// What went wrong in the child, sent back through a pipe: nothing arrives when the updater runs.
struct ChildFailure {
    bool confining;  // else the start of the updater
    int error;
};

// The updater confined as setting says, with this environment; waits for it for a minute at
// most. failure tells what kept it from starting.
ProgramResult RunConfined(const CString& updater, const Setting& setting,
                          std::vector<std::string> environment, ChildFailure& failure);

// This process's environment, with XDG_RUNTIME_DIR set to runtime when it is given.
std::vector<std::string> EnvironmentWith(const std::string& runtime);
