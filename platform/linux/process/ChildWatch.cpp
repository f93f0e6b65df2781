// The two watches of a started program (see ChildWatch.h), and the choice between them.
#include "platform/linux/process/ChildWatch.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "platform/linux/core/Descriptor.h"
#include "platform/linux/core/Interrupted.h"
#include "platform/linux/core/ProcessWide.h"
#include "platform/linux/core/Threads.h"
#include "platform/linux/process/ProcessApi.h"

namespace {

// The longest pause between two looks of a timed wait by pid. The pauses start at a millisecond
// and double: a program that ends soon is seen at once, and a long wait costs little.
const int64_t kLongestPause = 10;

// end and the result in milliseconds of the monotonic clock.
int MillisecondsUntil(int64_t end)
{
    const int64_t left = end - MonotonicMilliseconds();
    return left <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left, INT_MAX));
}

void SleepMilliseconds(int64_t milliseconds)
{
    const timespec pause = {static_cast<time_t>(milliseconds / 1000),
                            static_cast<long>(milliseconds % 1000) * 1000000L};
    nanosleep(&pause, nullptr);  // a signal only makes the next look come sooner
}

// waitid for the one program; 0 or -1 with errno as waitid gives.
int WaitId(idtype_t by, id_t id, siginfo_t& ended, int options)
{
    ended = siginfo_t();
    return waitid(by, id, &ended, options);
}

// The pidfd calls go to the kernel directly: the <sys/pidfd.h> that Debian 12 first shipped
// declares them without C linkage, so a C++ program would refer to names that no library has.
int OpenPidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

int SignalThroughPidfd(int pidfd, int signal)
{
    return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

const idtype_t kByPidfd = static_cast<idtype_t>(P_PIDFD);

// Whether the kernel grants every call the pidfd watch makes; asked of this process's own pidfd.
bool PidfdCallsGranted()
{
    const Descriptor own(OpenPidfd(getpid()));
    if (!own) return false;
    siginfo_t ended;
    // No process is its own child: a kernel that knows P_PIDFD finds none to wait for.
    if (WaitId(kByPidfd, static_cast<id_t>(own.get()), ended, WEXITED | WNOHANG | WNOWAIT) == 0 ||
        errno != ECHILD)
        return false;
    return SignalThroughPidfd(own.get(), 0) == 0;  // signal 0: whether a signal may be sent
}

// What the kernel grants, asked once.
struct PidfdCalls {
    const bool granted = PidfdCallsGranted();
};

// An ignored SIGCHLD (a starter may leave it so: an ignored signal stays ignored across exec)
// has the kernel reap the children as they end, their exit codes lost and their pids free for
// other processes while their handles are open. The default disposition ignores the signal too,
// but leaves the reaping to this process.
void KeepChildrenUntilReaped()
{
    struct sigaction action;
    if (sigaction(SIGCHLD, nullptr, &action) != 0) return;
    const bool ignored = !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN;
    if (!ignored && !(action.sa_flags & SA_NOCLDWAIT)) return;
    if (ignored) action.sa_handler = SIG_DFL;
    action.sa_flags &= ~SA_NOCLDWAIT;
    sigaction(SIGCHLD, &action, nullptr);
}

class PidfdWatch : public ChildWatch {
public:
    PidfdWatch(pid_t pid, Descriptor pidfd) : ChildWatch(pid), m_pidfd(std::move(pidfd)) {}

    bool Look(siginfo_t& ended) override
    {
        return WaitId(kByPidfd, Id(), ended, WEXITED | WNOHANG | WNOWAIT) == 0;
    }

    Wait AwaitEnd(int64_t deadline) override
    {
        pollfd ended = {m_pidfd.get(), POLLIN, 0};
        for (;;) {
            const int timeout = deadline == kNoDeadline ? -1 : MillisecondsUntil(deadline);
            const int ready = poll(&ended, 1, timeout);
            if (ready > 0) return Wait::Ended;
            if (ready == 0 && timeout == 0) return Wait::TimedOut;
            if (ready < 0 && errno != EINTR) return Wait::Failed;
        }
    }

    bool Kill() override { return SignalThroughPidfd(m_pidfd.get(), SIGKILL) == 0; }

    bool ReapIfEnded() override
    {
        siginfo_t ended;
        return WaitId(kByPidfd, Id(), ended, WEXITED | WNOHANG) == 0 && ended.si_pid != 0;
    }

    void ReapWhenEnded() override
    {
        siginfo_t ended;
        RetryInterrupted([&] { return WaitId(kByPidfd, Id(), ended, WEXITED); });
    }

private:
    id_t Id() const { return static_cast<id_t>(m_pidfd.get()); }

    Descriptor m_pidfd;
};

}  // namespace

void ChildWatch::BeforeStart()
{
    ProcessWide<PidfdCalls>();
    KeepChildrenUntilReaped();
}

std::unique_ptr<ChildWatch> ChildWatch::Of(pid_t pid)
{
    if (ProcessWide<PidfdCalls>().granted) {
        Descriptor pidfd(OpenPidfd(pid));
        if (pidfd) return std::unique_ptr<ChildWatch>(new PidfdWatch(pid, std::move(pidfd)));
    }
    return std::unique_ptr<ChildWatch>(new ChildWatch(pid));
}

bool ChildWatch::Look(siginfo_t& ended)
{
    return WaitId(P_PID, static_cast<id_t>(m_pid), ended, WEXITED | WNOHANG | WNOWAIT) == 0;
}

ChildWatch::Wait ChildWatch::AwaitEnd(int64_t deadline)
{
    siginfo_t ended;
    if (deadline == kNoDeadline) {
        const int waited = RetryInterrupted(
            [&] { return WaitId(P_PID, static_cast<id_t>(m_pid), ended, WEXITED | WNOWAIT); });
        return waited == 0 ? Wait::Ended : Wait::Failed;
    }
    // No descriptor tells of the end: the program is looked at between short sleeps.
    for (int64_t pause = 1;; pause = std::min(pause * 2, kLongestPause)) {
        if (!Look(ended)) return Wait::Failed;
        if (ended.si_pid != 0) return Wait::Ended;
        const int left = MillisecondsUntil(deadline);
        if (left == 0) return Wait::TimedOut;
        SleepMilliseconds(std::min<int64_t>(pause, left));
    }
}

bool ChildWatch::Kill() { return kill(m_pid, SIGKILL) == 0; }

bool ChildWatch::ReapIfEnded()
{
    siginfo_t ended;
    return WaitId(P_PID, static_cast<id_t>(m_pid), ended, WEXITED | WNOHANG) == 0 &&
           ended.si_pid != 0;
}

void ChildWatch::ReapWhenEnded()
{
    siginfo_t ended;
    RetryInterrupted([&] { return WaitId(P_PID, static_cast<id_t>(m_pid), ended, WEXITED); });
}
