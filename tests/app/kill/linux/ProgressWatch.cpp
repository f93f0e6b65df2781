// Steps counted as they happen (inotify), so a kill follows the step seen by little.
#include "ProgressWatch.h"

#include "DirectoryEvents.h"
#include "platform/linux/text/Names.h"
#include "tests/support/linux/StdText.h"

struct ProgressWatch::State {
    explicit State(const std::vector<std::string>& directories) : events(directories) {}
    DirectoryEvents events;
    bool following = false;
};

ProgressWatch::ProgressWatch(const CString& installDir, const CString& updateDir)
    : m_state(new State({Std(LinuxPathOf(installDir)), Std(LinuxPathOf(updateDir))}))
{
}

ProgressWatch::~ProgressWatch() = default;

bool ProgressWatch::IsWatching() const { return m_state->events.IsWatching(); }

void ProgressWatch::Follow(const PROCESS_INFORMATION& started)
{
    m_state->following = m_state->events.Follow(static_cast<pid_t>(started.dwProcessId));
}

int ProgressWatch::WaitForSteps(int steps)
{
    // Without the updater's end to wait for, a count it never reaches would wait for ever.
    return m_state->following ? m_state->events.WaitFor(steps) : 0;
}
