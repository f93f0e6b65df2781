// What a program does in a few directories, counted as it happens through inotify: every entry
// made, removed or renamed there, every file or directory opened, written, or closed after
// writing. A program's step at a point of its own (a rename, a log line) wakes the counter at
// once, so a wait for so many events ends right after the program's event that reached the count.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "Descriptor.h"

class DirectoryEvents {
public:
    explicit DirectoryEvents(const std::vector<std::string>& directories);

    bool IsWatching() const { return m_watching; }
    // The program whose end ends every wait (its pid; it must be this process's child).
    bool Follow(pid_t program);
    // Waits until at least count events have come or the program has ended; then takes what has
    // come and gives the count so far (every event of a program that has ended).
    int WaitFor(int count);

private:
    // Reads the events that have come, without waiting; false on a failed read.
    bool Take();

    Descriptor m_inotify;
    Descriptor m_program;
    bool m_watching = false;
    bool m_ended = false;
    int m_count = 0;
};
