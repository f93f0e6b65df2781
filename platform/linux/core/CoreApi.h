// core: what every other group stands on.
//
// Windows' last-error code, per thread: every call of the layer sets it as Windows would, errno
// being mapped to a Windows code once, by one table (Errors.h). Handles: each names a live kernel
// object of one kind (an open file, a search, a mutex, a started program), so a stale, foreign or
// made-up handle, or one of another kind than the call takes, fails with 6 (ERROR_INVALID_HANDLE)
// instead of being followed (KernelObject.h). Waits and the millisecond count run on the monotonic
// clock: neither moves when the system's time is set. Inside the layer: one owner per Linux
// descriptor, and the layer's own array, text, locks and process-wide objects, so the layer links
// no C++ library. Relies on: POSIX threads, the C library.
#pragma once

#include "platform/linux/core/WindowsTypes.h"

// ---- errors --------------------------------------------------------------------------------
#define ERROR_SUCCESS 0
#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_BAD_ENVIRONMENT 10
#define ERROR_INVALID_DATA 13
#define ERROR_NOT_SAME_DEVICE 17
#define ERROR_NO_MORE_FILES 18
#define ERROR_WRITE_PROTECT 19
#define ERROR_NOT_READY 21
#define ERROR_SHARING_VIOLATION 32
#define ERROR_LOCK_VIOLATION 33
#define ERROR_HANDLE_EOF 38
#define ERROR_NOT_SUPPORTED 50
#define ERROR_FILE_EXISTS 80
#define ERROR_INVALID_PARAMETER 87
#define ERROR_BROKEN_PIPE 109
#define ERROR_DISK_FULL 112
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_INVALID_NAME 123
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_NEGATIVE_SEEK 131
#define ERROR_DIR_NOT_EMPTY 145
#define ERROR_BAD_PATHNAME 161
#define ERROR_BUSY 170
#define ERROR_ALREADY_EXISTS 183
#define ERROR_BAD_EXE_FORMAT 193
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_DIRECTORY 267
#define ERROR_NOT_OWNER 288
#define ERROR_INVALID_FLAGS 1004
#define ERROR_NO_UNICODE_TRANSLATION 1113
#define ERROR_INVALID_WINDOW_HANDLE 1400
#define ERROR_INVALID_MENU_HANDLE 1401
#define ERROR_INVALID_CURSOR_HANDLE 1402
#define ERROR_TLW_WITH_WSCHILD 1406
#define ERROR_CANNOT_FIND_WND_CLASS 1407
#define ERROR_WINDOW_OF_OTHER_THREAD 1408
#define ERROR_CLASS_ALREADY_EXISTS 1410
#define ERROR_CLASS_DOES_NOT_EXIST 1411
#define ERROR_INVALID_INDEX 1413
#define ERROR_INVALID_ICON_HANDLE 1414
#define ERROR_INVALID_THREAD_ID 1444
#define ERROR_TIMEOUT 1460
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814
#define ERROR_RESOURCE_LANG_NOT_FOUND 1815
#define ERROR_CANT_RESOLVE_FILENAME 1921

// The calling thread's own code; no other thread's call changes it.
DWORD GetLastError();
void SetLastError(DWORD code);

// ---- handles and waits ---------------------------------------------------------------------
// Taken by the calls that make kernel objects; nothing in it changes what they make (no handle
// is ever inherited by a started program).
typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// Closes a file, mutex or program handle; a search takes FindClose, and CloseHandle refuses it
// with 6, as it refuses a stale or made-up handle.
BOOL CloseHandle(HANDLE handle);

// Waits for a mutex (WAIT_ABANDONED when its owning thread ended without releasing it) or for a
// started program's end, at most milliseconds, or for good with INFINITE; WAIT_FAILED with the
// last error set, for a handle that cannot be waited for (a file or a search: 6).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
#define WAIT_OBJECT_0 0u
#define WAIT_ABANDONED 0x80u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu

// ---- time ----------------------------------------------------------------------------------
// Both on the monotonic clock: a sleep is not cut short by a signal, and the count, which wraps
// after 49.7 days, does not move when the system's time is set.
void Sleep(DWORD milliseconds);
DWORD GetTickCount();
