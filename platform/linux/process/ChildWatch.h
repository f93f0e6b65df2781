// How a started program is watched, from its start until this process reaps it.
//
// Normally through a pidfd: a wait polls it, and it stays the program's whatever becomes of its
// number. Where the kernel refuses the pidfd calls (older container runtimes' seccomp profiles
// refuse pidfd_open, kernels before 5.3 lack it, those before 5.4 know no P_PIDFD for waitid),
// through the pid itself. That is as safe: only this process reaps its children, and only through
// their watches, so a pid stays its child's until the watch has reaped it. Whether the kernel
// grants the pidfd calls is asked once, before the first start; a program is never given up for
// want of a pidfd.
//
// This class is the watch by pid, which every kernel grants; the pidfd watch (ChildWatch.cpp)
// overrides each of its calls.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>

class ChildWatch {
public:
    enum class Wait { Ended, TimedOut, Failed };
    static constexpr int64_t kNoDeadline = -1;

    // Readies this process to watch what it starts next; before every start.
    static void BeforeStart();
    // The watch of a program just started as pid, which nothing has reaped yet.
    static std::unique_ptr<ChildWatch> Of(pid_t pid);

    virtual ~ChildWatch() = default;
    ChildWatch(const ChildWatch&) = delete;
    ChildWatch& operator=(const ChildWatch&) = delete;

    // How it ended, leaving it unreaped: true, with ended.si_pid 0 while it runs; false with
    // errno set on failure.
    virtual bool Look(siginfo_t& ended);
    // Waits for its end until the monotonic clock reads deadline (milliseconds), or for good;
    // Failed with errno set.
    virtual Wait AwaitEnd(int64_t deadline);
    // Sends it SIGKILL; false with errno set. Its owner calls it only before the reaping.
    virtual bool Kill();
    // Reaps it if it has ended; whether it had.
    virtual bool ReapIfEnded();
    // Reaps it once it ends.
    virtual void ReapWhenEnded();

protected:
    explicit ChildWatch(pid_t pid) : m_pid(pid) {}

    const pid_t m_pid;
};
