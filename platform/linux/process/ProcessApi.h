// process: starting programs, the command line, the module path.
//
// CreateProcessW with Windows' argument rules (posix_spawn, no inherited descriptors), each
// started program held through its watch (ChildWatch.h) until it is reaped: a pidfd where the
// kernel grants the pidfd calls, else its pid, which stays the child's since only this process
// reaps its children (a SIGCHLD left ignored by the starter is set back to its default before a
// start, so that the kernel does not reap them). GetCommandLineW (from main's arguments, which the
// entry point hands over, OwnArguments.h; from /proc/self/cmdline in a program with a main of its
// own) and GetModuleFileNameW (the path the program was started by, from AT_EXECFN, not a link's
// target). Relies on: posix_spawn, waitid; pidfd (Linux 5.4, else the pid's own calls, which time
// a wait by short sleeps); /proc as a fallback.
#pragma once

#include "platform/linux/core/CoreApi.h"

// The process's command line as Windows gives it: one text, quoted by the Windows rules so that
// splitting it gives the arguments back, beginning with the program's path in the Windows view.
// Made once and kept for the life of the process.
LPWSTR GetCommandLineW();
// The path the program was started by, not where a symbolic link on the way leads: absolute, in
// the Windows view, with "." and ".." taken out; copied and truncated as on Windows.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
DWORD GetCurrentProcessId();

typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

typedef struct _STARTUPINFOW {
    DWORD cb;
} STARTUPINFOW, *LPSTARTUPINFOW;

// Starts the image with the arguments that the Windows rules give for the command line (argv[0]
// being the image's own Linux path); it inherits no descriptor beyond 0 to 2, and gets default
// signal handling. Either it starts, or the call fails with the code Windows would give, having
// started nothing. A relative image is found from the caller's directory. Creation flags and an
// environment block are 50. Both handles wait for the program's end; an ended program keeps its
// number and exit code while a handle to it is open, and one started and let go leaves nothing
// behind.
BOOL CreateProcessW(LPCWSTR image, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags,
                    LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);
// STILL_ACTIVE while the program runs; a program ended by a signal gives 128 + the signal, as a
// shell reports it.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
#define STILL_ACTIVE 259

// ---- for the tests -------------------------------------------------------------------------
// Ending a started program: the updater lets its programs go. 5 for one that has already ended.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
