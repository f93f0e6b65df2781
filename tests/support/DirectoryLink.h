// A directory of another file system, and a link that puts it inside a directory of ours: how a
// test gets an update directory on another volume than its install without mount rights.
#pragma once

#include "platform/classlib/AfxString.h"

// A directory on a file system other than TempRoot's (with a trailing backslash), or empty
// when there is none here. Linux: /dev/shm, a tmpfs. Windows: the same through Wine's Z: drive.
CString OtherFileSystemRoot();

// A symbolic link at link to the directory target (without a trailing backslash); false when
// none could be made.
bool MakeDirectoryLink(const CString& link, const CString& target);

// A directory of this process's own under root, made at once and removed with everything in it
// when the object goes.
class DirectoryUnder {
public:
    explicit DirectoryUnder(const CString& root);
    ~DirectoryUnder();
    DirectoryUnder(const DirectoryUnder&) = delete;
    DirectoryUnder& operator=(const DirectoryUnder&) = delete;
    const CString& Path() const { return m_path; }  // with a trailing backslash

private:
    CString m_path;
};
