#include "ConfinedRun.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/linux/text/Names.h"

extern char** environ;

namespace {

// What a host refuses that this one grants: a seccomp filter has the kernel fail one system
// call with one errno, for this process and every program it starts.
int RefuseCall(const Setting& setting)
{
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(setting.refusedCall), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(setting.refusedErrno) &
                                                       SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]),
                                 filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        return errno;
    return 0;
}

// In the child between fork and exec: system calls only.
int Confine(const Setting& setting)
{
    if (setting.confinement == Confinement::OtherAccount) {
        if (setgroups(0, nullptr) != 0 || setresgid(setting.gid, setting.gid, setting.gid) != 0 ||
            setresuid(setting.uid, setting.uid, setting.uid) != 0)
            return errno;
        return 0;
    }
    if (setting.confinement == Confinement::RefusedCall) return RefuseCall(setting);
    // A mount namespace of its own, so that the read-only view ends with the updater's process.
    const char* directory = setting.updateDirectory.c_str();
    if (unshare(CLONE_NEWNS) != 0 ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(directory, directory, nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, directory, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return errno;
    return 0;
}

std::vector<char*> PointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(&s[0]);
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

// The updater confined as setting says, with this environment; waits for it for a minute at
// most. failure tells what kept it from starting.
ProgramResult RunConfined(const CString& updater, const Setting& setting,
                          std::vector<std::string> environment, ChildFailure& failure)
{
    ProgramResult result;
    std::vector<std::string> arguments = {LinuxPathOf(updater).c_str()};
    const std::vector<char*> argv = PointersTo(arguments);
    const std::vector<char*> envp = PointersTo(environment);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return result;
    const pid_t child = fork();
    if (child == 0) {
        ChildFailure childFailure = {true, Confine(setting)};
        if (childFailure.error == 0) {
            execve(argv[0], argv.data(), envp.data());
            childFailure = {false, errno};
        }
        (void)!write(report[1], &childFailure, sizeof childFailure);
        _exit(127);
    }
    close(report[1]);
    if (child < 0) {
        close(report[0]);
        return result;
    }
    failure = {false, 0};
    const bool failed = read(report[0], &failure, sizeof failure) == sizeof failure;
    close(report[0]);
    result.started = !failed;
    int status = 0;
    for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; waited += 10) {
        if (waited >= 60000) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return result;
        }
        usleep(10000);
    }
    result.finished = !failed && WIFEXITED(status);
    result.exitCode = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : 0;
    return result;
}

// This process's environment, with XDG_RUNTIME_DIR set to runtime when it is given.
std::vector<std::string> EnvironmentWith(const std::string& runtime)
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        if (runtime.empty() || std::strncmp(*variable, "XDG_RUNTIME_DIR=", 16) != 0)
            environment.push_back(*variable);
    if (!runtime.empty()) environment.push_back("XDG_RUNTIME_DIR=" + runtime);
    return environment;
}
