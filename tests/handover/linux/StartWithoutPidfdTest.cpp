// Where the kernel refuses the pidfd calls (older container runtimes' seccomp profiles refuse
// pidfd_open, kernels before 5.3 lack it, those before 5.4 know no P_PIDFD for waitid), a
// started program still runs, and its handles wait, tell its exit code and terminate it as
// Windows' do. A seccomp filter refuses the call to a child process, and to every program it
// starts: the checks run in a program that the child becomes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "HandoverTesting.h"
#include "SampleInstall.h"
#include "platform/linux/text/Names.h"
#include "tests/support/linux/LayerText.h"

extern char** environ;

namespace {

// What the host refuses a process and the programs it starts.
struct Refusal {
    const char* row;
    long call;  // -1: nothing
    int error;
    long firstArgument;     // the refused call's, or -1 for any
    bool ignoresChildEnds;  // SIGCHLD ignored, as an ignored signal survives exec
};

const Refusal kPidfdRefused = {"pidfd_open refused", SYS_pidfd_open, EPERM, -1, false};
const Refusal kNoPidfd = {"no pidfd_open", SYS_pidfd_open, ENOSYS, -1, false};

// Has the kernel fail the call with the errno, for this process and everything it starts.
bool InstallFilter(const std::vector<sock_filter>& filter)
{
    sock_fprog program = {static_cast<unsigned short>(filter.size()),
                          const_cast<sock_filter*>(filter.data())};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

std::vector<sock_filter> FilterOf(const Refusal& refusal)
{
    const bool byArgument = refusal.firstArgument != -1;
    const unsigned char toAllow = byArgument ? 3 : 1;  // instructions to skip
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(refusal.call), 0, toAllow),
    };
    if (byArgument) {
        // The argument's low half, as this little-endian machine lays it out.
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args)));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K,
                                  static_cast<unsigned>(refusal.firstArgument), 0, 1));
    }
    const unsigned error = static_cast<unsigned>(refusal.error) & SECCOMP_RET_DATA;
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | error));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return filter;
}

// Whether the call now fails as the refusal says (in the child, system calls only).
bool IsRefused(const Refusal& refusal)
{
    if (refusal.call == -1) return true;
    long result = 0;
    if (refusal.call == SYS_pidfd_open) {
        result = syscall(SYS_pidfd_open, getpid(), 0);
    } else {
        const int own = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0));
        siginfo_t ended;
        result = refusal.call == SYS_waitid
                     ? waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(own), &ended,
                              WEXITED | WNOHANG)
                     : syscall(SYS_pidfd_send_signal, own, 0, nullptr, 0);
    }
    return result == -1 && errno == refusal.error;
}

std::vector<char*> PointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(&s[0]);
    pointers.push_back(nullptr);
    return pointers;
}

// Runs the program (argv[0] its Linux path) in a child process that the host refuses as it says;
// waits two minutes at most. started is false when the refusal could not be made.
ProgramResult RunRefused(const Refusal& refusal, std::vector<std::string> arguments)
{
    ProgramResult result;
    const std::vector<sock_filter> filter = FilterOf(refusal);
    const std::vector<char*> argv = PointersTo(arguments);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return result;
    const pid_t child = fork();
    if (child == 0) {
        if (refusal.ignoresChildEnds) signal(SIGCHLD, SIG_IGN);
        if ((refusal.call == -1 || InstallFilter(filter)) && IsRefused(refusal))
            execve(argv[0], argv.data(), environ);
        (void)!write(report[1], "x", 1);
        _exit(127);
    }
    close(report[1]);
    char failed = 0;
    result.started = child > 0 && read(report[0], &failed, 1) == 0;
    close(report[0]);
    if (child < 0) return result;
    int status = 0;
    for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; waited += 10) {
        if (waited >= 120000) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return result;
        }
        usleep(10000);
    }
    result.finished = result.started && WIFEXITED(status);
    result.exitCode = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : 0;
    return result;
}

std::string LinuxPath(const CString& path) { return Std(LinuxPathOf(path)); }

// What a program started and held as Windows holds one gives (see ProgramHandleChecks.cpp).
const char kHeldAsOnWindows[] =
    "runs-to-its-end wait=0 code=7 wrote=ran kept=Z closed=gone\n"
    "times-out-while-it-runs at-once=258 briefly=258 code=259 then=0 code=3\n"
    "terminates terminated=1 then=0 code=9 again=0/5\n"
    "is-reaped-once-let-go ended=gone\n";

// Whatever of the pidfd calls the host refuses, and whether or not the starter left SIGCHLD
// ignored, the handles give what they give where nothing is refused.
TEST(StartWithoutPidfd, AStartedProgramIsHeldAsOnWindows)
{
    const Refusal cases[] = {
        {"nothing refused", -1, 0, -1, false},
        {"nothing refused, SIGCHLD ignored", -1, 0, -1, true},
        kPidfdRefused,
        kNoPidfd,
        {"pidfd_open refused, SIGCHLD ignored", SYS_pidfd_open, EPERM, -1, true},
        {"no P_PIDFD for waitid", SYS_waitid, EINVAL, P_PIDFD, false},
        {"pidfd_send_signal refused", SYS_pidfd_send_signal, EPERM, -1, false},
    };
    for (const Refusal& refusal : cases) {
        SCOPED_TRACE(refusal.row);
        TempDir dir;
        const ProgramResult run =
            RunRefused(refusal, {PROGRAM_HANDLE_CHECKS_PATH, LinuxPath(dir.Path())});
        ASSERT_TRUE(run.started) << "no seccomp filter in this environment";
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(ReadBytes(dir / TEXT("report")), kHeldAsOnWindows);
    }
}

// The stand-in's record once it has ended; what there is after half a minute otherwise.
std::string WaitForRecordEnd(const CString& path)
{
    const DWORD start = GetTickCount();
    std::string record;
    while ((record = ReadBytes(path)).find(" end ") == std::string::npos &&
           GetTickCount() - start < 30000)
        Sleep(5);
    return record;
}

size_t LineCount(const std::string& text)
{
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    return lines;
}

// The updater, run where pidfd_open is refused, relaunches the main program (the stand-in), which
// runs: it waits for the updater's end and ends in its turn.
TEST(StartWithoutPidfd, TheUpdaterRelaunchesTheMainProgram)
{
    for (const Refusal& refusal : {kPidfdRefused, kNoPidfd}) {
        SCOPED_TRACE(refusal.row);
        SampleInstall sample;
        ASSERT_TRUE(WriteBytes(sample.Installed(TEXT("Telmaro.exe")), "old"));
        ASSERT_TRUE(CopyProgram(StandInExecutable(), sample.Staged(TEXT("Telmaro.exe"))));
        const std::vector<CString> expected = sample.CleanRunMessages();

        const ProgramResult run = sample.RunThrough(
            [&](const CString& updater) { return RunRefused(refusal, {LinuxPath(updater)}); });

        ASSERT_TRUE(run.started) << "no seccomp filter in this environment";
        ASSERT_TRUE(run.finished);
        // Every line of a clean run, and no failed relaunch after them.
        EXPECT_TRUE(sample.LogIs(expected));
        EXPECT_EQ(LineCount(sample.Log()), expected.size()) << sample.Log();
        const std::string record = WaitForRecordEnd(sample.Installed(TEXT("standin.log")));
        EXPECT_NE(record.find(" start "), std::string::npos) << record;
        EXPECT_NE(record.find("--Restart"), std::string::npos) << record;
        EXPECT_NE(record.find(" wait-ended "), std::string::npos) << record;
        EXPECT_NE(record.find(" end "), std::string::npos) << record;
    }
}

}  // namespace
