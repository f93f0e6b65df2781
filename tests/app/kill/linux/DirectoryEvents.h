// What a program does in a few directories, counted as it happens through inotify: by default
// every entry made, removed or renamed there, every file or directory opened, written, or closed
// after writing, or its attributes changed. A program's step (a rename, a log line) wakes the
// counter at once, so a wait for so many events ends soon after the event that reached the count.
#pragma once

#include <sys/inotify.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/core/Descriptor.h"

class DirectoryEvents {
public:
    // Only the entries made, removed or renamed, and the files written.
    static constexpr uint32_t kChanges =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY;
    static constexpr uint32_t kEverything = kChanges | IN_ATTRIB | IN_OPEN | IN_CLOSE_WRITE;

    explicit DirectoryEvents(const std::vector<std::string>& directories,
                             uint32_t events = kEverything);

    bool IsWatching() const { return m_watching; }
    // The program whose end ends every wait (its pid; it must be this process's child).
    bool Follow(pid_t program);
    // Waits until at least count events have come or the program has ended; then takes what has
    // come and gives the count so far (every event of a program that has ended).
    int WaitFor(int count);

private:
    // Reads the events that have come, without waiting; false on a failed read.
    bool Take();

    uint32_t m_events;
    Descriptor m_inotify;
    Descriptor m_program;
    bool m_watching = false;
    bool m_ended = false;
    int m_count = 0;
};
