/*
 * Wraps one Win32 file handle. Open splits its flag word into access, sharing and disposition for
 * CreateFileW, and INVALID_HANDLE_VALUE in m_hFile marks the object as closed.
 */
#include "platform/classlib/AfxFile.h"

namespace {

DWORD AccessOf(UINT flags)
{
    switch (flags & 3) {
    case CFile::modeWrite: return GENERIC_WRITE;
    case CFile::modeReadWrite: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
    }
}

DWORD ShareOf(UINT flags)
{
    switch (flags & 0x70) {
    case CFile::shareDenyWrite: return FILE_SHARE_READ;
    case CFile::shareDenyRead: return FILE_SHARE_WRITE;
    case CFile::shareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return 0;  // compatibility and exclusive mode both hold the file alone
    }
}

DWORD DispositionOf(UINT flags)
{
    // Without modeCreate the file must exist, and modeNoTruncate changes nothing; with both, an
    // existing file keeps its contents.
    if (!(flags & CFile::modeCreate)) return OPEN_EXISTING;
    return (flags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
}

}  // namespace

CFile::~CFile() { Close(); }

BOOL CFile::Open(LPCWSTR path, UINT flags, CFileException*)
{
    // The earlier file is released even if the new open then fails.
    Close();
    m_hFile = CreateFileW(path, AccessOf(flags), ShareOf(flags), nullptr, DispositionOf(flags),
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    return m_hFile != INVALID_HANDLE_VALUE;
}

LONG CFile::Seek(LONG offset, UINT from)
{
    const DWORD position = SetFilePointer(m_hFile, offset, nullptr, from);
    return position == INVALID_SET_FILE_POINTER ? -1 : static_cast<LONG>(position);
}

BOOL CFile::Write(const void* buffer, UINT count)
{
    DWORD written = 0;
    // A short write counts as failure.
    return WriteFile(m_hFile, buffer, count, &written, nullptr) && written == count;
}

BOOL CFile::SetLength(LONG length)
{
    // SetEndOfFile cuts or extends at the current position, so the position ends up at length.
    return SetFilePointer(m_hFile, length, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
           SetEndOfFile(m_hFile);
}

void CFile::Close()
{
    if (m_hFile == INVALID_HANDLE_VALUE) return;
    CloseHandle(m_hFile);
    // Makes a repeated Close, such as the destructor's, do nothing.
    m_hFile = INVALID_HANDLE_VALUE;
}
