// Steps seen by polling the two listings: Wine has no cheaper signal a test can rely on, and a
// step of the updater there (a file moved through the Wine server) takes far longer than a poll.
#include "ProgressWatch.h"

#include <set>
#include <vector>

#include "TestFiles.h"

namespace {

struct ByText {
    bool operator()(const CString& a, const CString& b) const { return a.Compare(b) < 0; }
};
typedef std::set<CString, ByText> NameSet;

NameSet NamesIn(const CString& directory)
{
    const std::vector<CString> listed = ListNames(directory);
    return NameSet(listed.begin(), listed.end());
}

// A directory's names at the start, and every name whose presence has differed from that since.
struct WatchedDirectory {
    CString path;
    NameSet atStart;
    NameSet changed;

    void Look()
    {
        const NameSet now = NamesIn(path);
        for (const CString& name : now)
            if (!atStart.count(name)) changed.insert(name);
        for (const CString& name : atStart)
            if (!now.count(name)) changed.insert(name);
    }
};

}  // namespace

struct ProgressWatch::State {
    WatchedDirectory install;
    WatchedDirectory update;
    HANDLE updater = nullptr;  // the caller's handle, valid while it follows the run
    int Steps() const { return static_cast<int>(install.changed.size() + update.changed.size()); }
};

ProgressWatch::ProgressWatch(const CString& installDir, const CString& updateDir)
    : m_state(new State)
{
    m_state->install.path = installDir;
    m_state->install.atStart = NamesIn(installDir);
    m_state->update.path = updateDir;
    m_state->update.atStart = NamesIn(updateDir);
}

ProgressWatch::~ProgressWatch() = default;

bool ProgressWatch::IsWatching() const { return !m_state->update.atStart.empty(); }

void ProgressWatch::Follow(const PROCESS_INFORMATION& started)
{
    m_state->updater = started.hProcess;
}

int ProgressWatch::WaitForSteps(int steps)
{
    if (!m_state->updater) return 0;
    for (;;) {
        // Whether it had ended before the look: then the look has seen all it did.
        const bool ended = WaitForSingleObject(m_state->updater, 0) == WAIT_OBJECT_0;
        m_state->install.Look();
        m_state->update.Look();
        if (ended || m_state->Steps() >= steps) return m_state->Steps();
    }
}
