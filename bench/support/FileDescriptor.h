// One owner per Linux descriptor: closed when the owner goes.
#pragma once

#include <unistd.h>

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    bool IsValid() const { return m_fd >= 0; }
    int Get() const { return m_fd; }
    // Closes now, for a caller that needs the close's result (0 when there was nothing to close).
    int Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 ? 0 : close(fd);
    }

private:
    int m_fd;
};
