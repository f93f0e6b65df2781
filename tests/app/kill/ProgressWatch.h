// The progress of an update run as the test sees it from outside: the steps the updater has made
// in the install and update directories so far. What counts as one step is the platform's to
// say (posix: every entry made, removed or renamed there, every file opened, written or closed
// after writing; win32: every name whose presence has changed since the start), so a step count
// means something only against the count of a whole run on the same platform.
#pragma once

#include <memory>

#include "platform/classlib/AfxString.h"

class ProgressWatch {
public:
    // Made before the updater starts, so that it misses none of its steps.
    ProgressWatch(const CString& installDir, const CString& updateDir);
    ~ProgressWatch();
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    bool IsWatching() const;
    // The updater started, whose end ends every wait.
    void Follow(const PROCESS_INFORMATION& started);
    // Waits until at least steps steps are seen, or the updater has ended; the steps seen by
    // then (all of them, once it has ended).
    int WaitForSteps(int steps);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
