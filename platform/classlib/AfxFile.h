// A file object over a system file handle; the handle is closed with the object.
#pragma once

#include "platform/classlib/AfxObject.h"

class CFileException;  // error objects are not supported: callers pass none

class CFile : public CObject {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile() = default;
    ~CFile() override;

    // Without share flags the file is held exclusively: no other opener gets it meanwhile.
    // modeCreate creates or empties the file; with modeNoTruncate an existing file keeps its
    // contents.
    virtual BOOL Open(LPCWSTR path, UINT flags, CFileException* error = nullptr);
    // The new position from the start, or -1 on failure.
    virtual LONG Seek(LONG offset, UINT from);
    // TRUE when every byte was written.
    virtual BOOL Write(const void* buffer, UINT count);
    // Cuts the file to length bytes (or extends it) and leaves the position there.
    virtual BOOL SetLength(LONG length);
    virtual void Close();

    HANDLE m_hFile = INVALID_HANDLE_VALUE;
};
