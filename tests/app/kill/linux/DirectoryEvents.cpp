#include "DirectoryEvents.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A pidfd turns readable when its process ends; the call goes to the kernel directly, as the
// layer's does (Debian 12's C library has no wrapper).
int OpenPidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

}  // namespace

DirectoryEvents::DirectoryEvents(const std::vector<std::string>& directories, uint32_t events)
    : m_events(events), m_inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    m_watching = m_inotify.valid();
    for (const std::string& directory : directories)
        if (m_watching)
            m_watching =
                inotify_add_watch(m_inotify.get(), directory.c_str(), m_events | IN_ONLYDIR) >= 0;
}

bool DirectoryEvents::Follow(pid_t program)
{
    m_program.reset(OpenPidfd(program));
    return m_program.valid();
}

bool DirectoryEvents::Take()
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = read(m_inotify.get(), buffer, sizeof buffer);
        if (length < 0) return errno == EAGAIN || errno == EINTR;
        for (ssize_t at = 0; at < length;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // An overflowed queue lost events nobody can count: one more is the least it was.
            if (event->mask & (m_events | IN_Q_OVERFLOW)) ++m_count;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

int DirectoryEvents::WaitFor(int count)
{
    while (m_watching && m_count < count && !m_ended) {
        pollfd ready[2] = {{m_inotify.get(), POLLIN, 0}, {m_program.get(), POLLIN, 0}};
        const int polled = poll(ready, m_program.valid() ? 2 : 1, -1);
        if (polled < 0 && errno != EINTR) break;
        m_ended = m_program.valid() && (ready[1].revents & POLLIN);
        if (!Take()) break;
    }
    return m_count;
}
