#include "app/ConfirmationWatch.h"

#include "install/KeptUpdate.h"

namespace {

// How often the confirmation is looked for while the program runs: a file's presence, cheap
// against a window of seconds.
constexpr DWORD kConfirmationPoll = 100;

}  // namespace

WatchOutcome WatchNewMainProgram(const CInstallPaths& paths, HANDLE process, DWORD seconds,
                                 DWORD& exitCode)
{
    exitCode = 0xFFFFFFFFu;
    if (!process)
        return IsConfirmed(paths) ? WatchOutcome::Confirmed : WatchOutcome::EndedUnconfirmed;
    const DWORD window = seconds * 1000;
    const DWORD started = GetTickCount();
    for (;;) {
        if (IsConfirmed(paths)) return WatchOutcome::Confirmed;
        const DWORD elapsed = GetTickCount() - started;
        if (elapsed >= window) return WatchOutcome::OutlivedWindow;
        const DWORD wait =
            window - elapsed < kConfirmationPoll ? window - elapsed : kConfirmationPoll;
        if (WaitForSingleObject(process, wait) != WAIT_OBJECT_0) continue;
        // A program that confirmed and then ended has done what it had to.
        if (IsConfirmed(paths)) return WatchOutcome::Confirmed;
        if (!GetExitCodeProcess(process, &exitCode)) exitCode = 0xFFFFFFFFu;
        return WatchOutcome::EndedUnconfirmed;
    }
}
