// Linux-side fixtures for the layer's tests: made and inspected with plain system calls, so that
// what the layer does is checked against the real file system, not against itself.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/system/SystemApi.h"

// A fresh directory under root, removed with everything in it (whatever its modes) at the end.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& root);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return m_path; }  // no trailing slash
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Where scratch directories go: a disk file system (ext4, xfs, ...) and a tmpfs. Empty, with the
// reason in why, when this machine has none.
std::string DiskRoot(std::string* why = nullptr);
std::string TmpfsRoot(std::string* why = nullptr);

// The Windows view of a Linux path (ASCII paths map one to one).
std::u16string Win(const std::string& linuxPath);

bool WriteLinuxFile(const std::string& path, const std::string& bytes, mode_t mode = 0644);
std::string ReadLinuxFile(const std::string& path);  // empty when unreadable
bool LinuxEntryExists(const std::string& path);       // the entry itself, links not followed
mode_t LinuxModeOf(const std::string& path);

// Names in a directory as the kernel lists them, without "." and "..".
std::vector<std::string> LinuxNamesIn(const std::string& directory);

// Takes away the capabilities that let root ignore file modes, for as long as it lives, so that
// permission failures happen for root as for anyone (this thread only, as Linux does it).
class WithoutFileOverrides {
public:
    // ownership: also without the right to give a file away (CAP_CHOWN).
    explicit WithoutFileOverrides(bool ownership = false);
    ~WithoutFileOverrides();
    WithoutFileOverrides(const WithoutFileOverrides&) = delete;
    WithoutFileOverrides& operator=(const WithoutFileOverrides&) = delete;

private:
    bool m_restore = false;
    unsigned m_saved[2] = {0, 0};
};

struct ProcessOutput {
    bool ran = false;
    int exitCode = -1;
    std::string out;  // its standard output
};

// Runs argv[0] with argv and the environment of this process, in which each assignment of
// environment ("NAME=value") replaces the variable of that name, and collects its standard output.
ProcessOutput RunAndCapture(const std::vector<std::string>& argv,
                            const std::vector<std::string>& environment = {});

// The probe program of these tests, built next to them.
std::string ProbePath();

// Hex bytes, for messages that show what differs ("d3 e4 e0").
std::string HexOf(const std::string& bytes);
