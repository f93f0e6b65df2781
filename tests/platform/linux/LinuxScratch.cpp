/*
 * Makes, inspects and removes test files with direct Linux calls, and runs child processes for the
 * tests. DiskRoot and TmpfsRoot choose where a ScratchDir goes, and its destructor removes the
 * tree in two walks, first opening the directories and then deleting. The small file helpers
 * report failure through their return value, by false, zero or an empty result.
 * WithoutFileOverrides changes the calling thread's capabilities, so it must be destroyed on the
 * thread that made it.
 */
#include "LinuxScratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <linux/capability.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/text/Names.h"
#include "tests/support/linux/LayerText.h"

extern char** environ;

namespace {

constexpr long kTmpfsMagic = 0x01021994;

// Returns 0 even when a removal fails, since another value would stop nftw and leave the rest of
// the tree.
int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    if (type == FTW_DP || type == FTW_D)
        rmdir(path);
    else
        unlink(path);
    return 0;
}

// Lets the removal into every directory, whatever mode a test left it with.
int OpenUp(const char* path, const struct stat* status, int type, struct FTW*)
{
    // FTW_DNR marks a directory that could not be read; mode 0700 lets the removal walk into it.
    // Files are left alone, because deleting one needs rights on its directory, not on the file.
    if (type == FTW_D || type == FTW_DNR || (status && S_ISDIR(status->st_mode))) chmod(path, 0700);
    return 0;
}

bool IsTmpfs(const std::string& path)
{
    struct statfs info;
    return statfs(path.c_str(), &info) == 0 && info.f_type == kTmpfsMagic;
}

bool IsDirectory(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

ScratchDir::ScratchDir(const std::string& root)
{
    // mkdtemp replaces the six X characters in place, so it needs a writable string. On failure
    // m_path stays empty, which callers test and the destructor respects.
    std::string pattern = root + "/norbe-linux-XXXXXX";
    if (mkdtemp(&pattern[0])) m_path = pattern;
}

ScratchDir::~ScratchDir()
{
    if (m_path.empty()) return;
    // The top directory comes first, because nftw has to read it to start the walk.
    chmod(m_path.c_str(), 0700);
    nftw(m_path.c_str(), OpenUp, 32, FTW_PHYS);
    // FTW_DEPTH reports a directory after its contents, as rmdir takes only empty ones. FTW_PHYS
    // keeps both walks from following links out of the tree.
    nftw(m_path.c_str(), RemoveEntry, 32, FTW_DEPTH | FTW_PHYS);
}

std::string DiskRoot(std::string* why)
{
    const char* tmp = std::getenv("TMPDIR");
    // The first candidate that qualifies wins. With TMPDIR unset or empty and /tmp on tmpfs, for
    // example, the build directory is tried next.
    const std::string candidates[] = {tmp && *tmp ? tmp : "/tmp", NORBE_TEST_BUILD_DIR, "/var/tmp"};
    for (const std::string& candidate : candidates)
        if (IsDirectory(candidate) && !IsTmpfs(candidate)) return candidate;
    if (why) *why = "no disk file system among $TMPDIR, /tmp, the build tree and /var/tmp";
    return std::string();
}

std::string TmpfsRoot(std::string* why)
{
    if (IsDirectory("/dev/shm") && IsTmpfs("/dev/shm")) return "/dev/shm";
    if (why) *why = "/dev/shm is not a tmpfs on this machine";
    return std::string();
}

std::u16string Win(const std::string& linuxPath) { return Std(WindowsPathOf(TextOf(linuxPath))); }

bool WriteLinuxFile(const std::string& path, const std::string& bytes, mode_t mode)
{
    // The mode counts only when the file is created, and the umask is taken off it. An existing
    // file is emptied and keeps its mode.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    const bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // close stands first so that it runs even after a short write, which counts as failure.
    return close(fd) == 0 && ok;
}

std::string ReadLinuxFile(const std::string& path)
{
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[65536];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    close(fd);
    return bytes;
}

bool LinuxEntryExists(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

mode_t LinuxModeOf(const std::string& path)
{
    struct stat status;
    // The full st_mode, file type bits included, so callers mask it before comparing permissions.
    // A missing entry gives 0, and a link gives its own mode.
    return lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

std::vector<std::string> LinuxNamesIn(const std::string& directory)
{
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    closedir(dir);
    return names;
}

WithoutFileOverrides::WithoutFileOverrides(bool ownership)
{
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface uses two blocks of 32 capabilities. The four dropped here have
    // numbers below 32, so only data[0] changes.
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return;
    m_saved[0] = data[0].effective;
    m_saved[1] = data[1].effective;
    const unsigned overrides =
        (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER) |
        (ownership ? 1u << CAP_CHOWN : 0u);
    // Only the effective set loses them. They stay in the permitted set, which is what allows the
    // destructor to raise them again.
    data[0].effective &= ~overrides;
    m_restore = syscall(SYS_capset, &header, data) == 0;
}

WithoutFileOverrides::~WithoutFileOverrides()
{
    if (!m_restore) return;
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return;
    data[0].effective = m_saved[0];
    data[1].effective = m_saved[1];
    syscall(SYS_capset, &header, data);
}

ProcessOutput RunAndCapture(const std::vector<std::string>& argv,
                            const std::vector<std::string>& environment)
{
    ProcessOutput result;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return result;

    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v) {
        const std::string inherited = *v;
        bool replaced = false;
        // Names are compared up to and including the "=", so "A=1" replaces "A=0" but leaves
        // "AB=0" alone.
        for (const std::string& assignment : environment)
            replaced |= assignment.compare(0, assignment.find('=') + 1, inherited, 0,
                                           inherited.find('=') + 1) == 0;
        if (!replaced) variables.push_back(inherited);
    }
    for (const std::string& assignment : environment) variables.push_back(assignment);
    std::vector<char*> envp, args;
    // Pointers are taken only once variables is complete, as a later push_back could move the
    // strings.
    for (std::string& v : variables) envp.push_back(&v[0]);
    envp.push_back(nullptr);
    // argv must not be empty: args[0] is the program's path, and posix_spawn does not search PATH
    // for it.
    std::vector<std::string> argvCopy = argv;
    for (std::string& a : argvCopy) args.push_back(&a[0]);
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    pid_t pid;
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading, or the read below would never see the
    // end of the output.
    close(pipeEnds[1]);
    if (failed) {
        close(pipeEnds[0]);
        return result;
    }
    char buffer[4096];
    // Reads to the end before waiting. A child with more output than the pipe holds would
    // otherwise block while the parent waits for it.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        result.out.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.ran = true;
    // A child ended by a signal still counts as run, with exit code -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string ProbePath() { return NORBE_LINUX_PROBE; }

std::string HexOf(const std::string& bytes)
{
    std::string hex;
    char digits[4];
    for (unsigned char byte : bytes) {
        // Only the first byte goes without a leading space. Four characters hold the space, two
        // digits and the terminator.
        std::snprintf(digits, sizeof digits, hex.empty() ? "%02x" : " %02x", byte);
        hex += digits;
    }
    return hex;
}
