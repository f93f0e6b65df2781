// A second drive letter for a folder, for as long as the object lives.
#pragma once

#include "platform/classlib/AfxString.h"

class CSecondDrive {
public:
    // folder ends with a backslash.
    explicit CSecondDrive(const CString& folder);
    ~CSecondDrive();
    CSecondDrive(const CSecondDrive&) = delete;
    CSecondDrive& operator=(const CSecondDrive&) = delete;

    bool Exists() const { return !m_root.IsEmpty(); }
    // A path under the folder, spelt through the second drive.
    CString Spelling(const CString& path) const;

private:
    CString m_folder;
    CString m_root;     // the folder through the second drive, with a trailing backslash
    CString m_defined;  // "X:", the drive defined for the folder, while it is defined
};
