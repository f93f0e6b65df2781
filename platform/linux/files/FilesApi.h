// files: open files, entries, moves, listings.
//
// CreateFileW with share modes (flock per open description: a deletion of a file that a handle of
// the layer holds fails with 32, in any process that uses the layer), deletion and attributes,
// MoveFileW that never replaces (renameat2 NOREPLACE; across file systems a copy under a temporary
// name, flushed, then renamed in), MoveFileExW whose MOVEFILE_REPLACE_EXISTING is one rename(2)
// (mode bits never refuse it, and it asks no share lock: Linux lets a holder keep the old file),
// and directory searches that stream getdents64. On these calls and on Linux calls of their own
// stand the updater's own file services (platform/services/, their Linux forms in
// services/linux/): the flushes that make finished file work survive a power cut (syncfs, fsync
// of a directory), whether two paths name one file (device and inode), which failures clear by
// themselves (32 and 33 only), the replacing move with leave to copy, and a directory's lock (an
// exclusive flock of the directory, waited for or only tried).
//
// The replacement's contract on Linux: a file that another program holds is replaced as Linux
// replaces it, in one rename(2) that asks no share lock; the holder keeps the old file, as package
// managers rely on. No Linux program takes the layer's locks but another updater, which the
// install's lock keeps out; the updater's own open files (its log) are kept from replacement by
// the updater itself, which knows them. Windows keeps its own rules for held files. The first 64
// files a replacing move puts out of place are held open (O_PATH, close-on-exec) until the
// process ends, so that their freeing (on ext4 the costliest part of a move) comes after the
// relaunched main program has been let go (services/linux/ReplacingMove.cpp).
// A lock the file system cannot take (ENOLCK, EINVAL, EOPNOTSUPP, and NFS's EBADF for an
// exclusive lock of a descriptor opened for reading) counts as taken (ShareLock.h). A copy that a
// killed move left beside its destination (`.norbe-move-*`) is removed by the next run
// (services/linux/MoveLeftovers.cpp). Relies on: Linux system calls; flock is advisory, so a
// process outside the layer is not held back.
#pragma once

#include "platform/linux/core/CoreApi.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
#define FILE_SHARE_DELETE 0x4u
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_READONLY 0x1u
#define FILE_ATTRIBUTE_HIDDEN 0x2u
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_ARCHIVE 0x20u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x400u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu

typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME;

typedef struct _WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;

// ---- open files ----------------------------------------------------------------------------
// Share mode 0 shuts out every other handle, of this process or another (32), and is granted
// before anything is truncated, so a file that another handle holds is never emptied; any share
// flag admits every other sharing handle. CREATE_NEW on an existing file is 80; CREATE_ALWAYS and
// OPEN_ALWAYS on one leave the last error 183. A directory, FIFO or socket is 5, as is a file
// deleted while it was being opened. A new file stays its owner's to open whatever the umask.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES attributes,
                   DWORD disposition, DWORD flags, HANDLE templateFile);
// Writes the whole of count: a short write or a signal only continues it.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPVOID overlapped);
// Without distanceHigh the distance is a signed 32-bit value and the position must fit 32 bits;
// success clears the last error, since 0xFFFFFFFF can be a real low half of a position.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
BOOL FlushFileBuffers(HANDLE file);
// The end moves to the current position, which stays where it is.
BOOL SetEndOfFile(HANDLE file);

// ---- entries -------------------------------------------------------------------------------
// Refused with 32 while any handle of the layer has the file open, here or in another process
// (the handles that Windows opens with FILE_SHARE_DELETE are not told apart: nothing of ours
// opens with it). A symbolic link is deleted itself, never what it points at; a directory, or a
// link to one, is 5; a read-only file too, as on Windows.
BOOL DeleteFileW(LPCWSTR path);
// MoveFileW never replaces an entry (183). MoveFileExW with MOVEFILE_REPLACE_EXISTING replaces a
// file in one step, so the name holds the old file or the new one, never neither; a held or
// read-only file is replaced all the same, a directory neither replaces nor is replaced (5).
// Across file systems (MoveFileW always, MoveFileExW with MOVEFILE_COPY_ALLOWED, else 17) the
// final name never holds part of a file, not even after a kill or a power cut, and a failed copy
// leaves the source as it was; a replacing copy starts only when the source can be removed.
BOOL MoveFileW(LPCWSTR source, LPCWSTR destination);
#define MOVEFILE_REPLACE_EXISTING 0x1u
#define MOVEFILE_COPY_ALLOWED 0x2u
#define MOVEFILE_WRITE_THROUGH 0x8u
BOOL MoveFileExW(LPCWSTR source, LPCWSTR destination, DWORD flags);
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
// A directory link is removed itself, whatever it points at.
BOOL RemoveDirectoryW(LPCWSTR path);
// Directories are 0x10; files are 0x20 (archive, as a new file on Windows), with 0x1 when nobody
// may write them. A symbolic link adds 0x400 to what it points at; a dangling one is a file.
DWORD GetFileAttributesW(LPCWSTR path);
// Only the read-only bit has a Linux form: no write bit for anyone. Clearing it gives the owner
// back the right to write.
BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes);

// ---- directory searches --------------------------------------------------------------------
// A search of "dir\mask" with Windows' wildcards, in constant memory: an entry neither added nor
// removed meanwhile is given exactly once, so a caller may move entries out while it lists. An
// entry has its bare name and attributes (0x10, else 0x20; a symbolic link adds 0x400), sizes and
// times zero; "." and ".." come first, as Windows lists them outside a root. The end is FALSE
// with 18; a search takes FindClose, not CloseHandle.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE search);

// ---- for the tests -------------------------------------------------------------------------
// Reading a file back: the updater writes files only. Fills the buffer unless the end of the
// file comes first; at the end, TRUE with 0 bytes.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, LPVOID overlapped);
