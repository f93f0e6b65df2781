#include "platform/services/StarterProcess.h"

#include <tlhelp32.h>

#include "platform/services/FileIdentity.h"
#include "platform/services/LongPath.h"
#include "platform/system/ScopedHandle.h"

namespace {

// Toolhelp snapshots are closed with CloseHandle and are INVALID_HANDLE_VALUE when they fail.
typedef CFileHandle CSnapshotHandle;

// The process that started this one as the system recorded it: its id (0 when unknown) and the
// file name of its program. Only a hint: that process may have ended, and its id may belong to
// another one by now.
struct CStarterEntry {
    DWORD processId = 0;
    CString programFileName;
};

CStarterEntry StarterEntry()
{
    CStarterEntry starter;
    const CSnapshotHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.IsValid()) return starter;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    const DWORD own = GetCurrentProcessId();
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID != own) continue;
        starter.processId = entry.th32ParentProcessID;
        break;
    }
    if (starter.processId == 0) return starter;
    // A second pass for the starter's own entry (it may come before this process's).
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == starter.processId) starter.programFileName = entry.szExeFile;
    return starter;
}

bool CreationTimeOf(HANDLE process, ULONGLONG& created)
{
    FILETIME creation, exit, kernel, user;
    if (!GetProcessTimes(process, &creation, &exit, &kernel, &user)) return false;
    created = (static_cast<ULONGLONG>(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
    return true;
}

// QueryFullProcessImageNameW, which Windows has from Vista on (so it is looked up: the program
// also runs on XP), gives the whole path of a process's program at any length.
typedef BOOL(WINAPI* FullImageNameQuery)(HANDLE process, DWORD flags, LPWSTR name, PDWORD size);

FullImageNameQuery SystemFullImageNameQuery()
{
    return reinterpret_cast<FullImageNameQuery>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "QueryFullProcessImageNameW")));
}

bool FullImagePathOf(HANDLE process, CString& path)
{
    const FullImageNameQuery query = SystemFullImageNameQuery();
    if (!query) return false;
    for (DWORD size = MAX_PATH;; size = size < kLongestPath / 2 ? size * 2 : kLongestPath) {
        const LPWSTR buffer = path.GetBuffer(static_cast<int>(size));
        if (!buffer) return false;
        DWORD length = size;
        if (query(process, 0, buffer, &length)) {
            path.ReleaseBuffer(static_cast<int>(length));
            return true;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == kLongestPath) return false;
    }
}

// The path of the program a process runs as XP gives it: the first module of its module list,
// whose record holds MAX_PATH - 1 units, so a path that fills them may have been cut short and
// says nothing. The list can be caught while it changes, which the snapshot reports as
// ERROR_BAD_LENGTH; it is taken again.
bool ModuleListImagePathOf(DWORD processId, CString& path)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const CSnapshotHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
        if (!snapshot.IsValid()) {
            if (GetLastError() == ERROR_BAD_LENGTH) continue;
            return false;
        }
        MODULEENTRY32W module = {};
        module.dwSize = sizeof module;
        if (!Module32FirstW(snapshot, &module)) return false;
        path = module.szExePath;
        return path.GetLength() < MAX_PATH - 1;
    }
    return false;
}

CString FileNameOf(const CString& path) { return path.Mid(path.ReverseFind('\\') + 1); }

// Whether the starter runs the program at image: the same file, however either path is spelt
// (a second drive letter, a short name, another letter case). Its program's path can be out of
// reach (on XP: another bitness, fewer rights, a path too long); then the file name that the
// process list gives has to do.
bool RunsProgram(HANDLE starter, const CStarterEntry& entry, LPCWSTR image)
{
    CString starterImage;
    if (FullImagePathOf(starter, starterImage) ||
        ModuleListImagePathOf(entry.processId, starterImage))
        return IsSameFile(starterImage, image);
    return !entry.programFileName.IsEmpty() &&
           lstrcmpiW(FileNameOf(entry.programFileName), FileNameOf(image)) == 0;
}

}  // namespace

void WaitForStarterToEnd(LPCWSTR image)
{
    const CStarterEntry starterEntry = StarterEntry();
    if (starterEntry.processId == 0) return;
    // The handle keeps the id from going to another process while the checks below run.
    const CKernelHandle starter(
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, starterEntry.processId));
    if (!starter.IsValid()) return;
    // A process that began after this one cannot have started it. (Equal times: the clock's
    // step is coarse, and a starter may start its updater within one.)
    ULONGLONG starterCreated = 0, ownCreated = 0;
    if (!CreationTimeOf(starter, starterCreated) ||
        !CreationTimeOf(GetCurrentProcess(), ownCreated) || starterCreated > ownCreated)
        return;
    // Only the main program is waited for: a script or shell that started the updater may well
    // be waiting for the updater in turn.
    if (!RunsProgram(starter, starterEntry, image)) return;
    WaitForSingleObject(starter, INFINITE);
}
