// ntdll's own process start: the process parameters (the plain image path, the command line,
// this process's environment and current directory) and RtlCreateUserProcess on the image's NT
// path (from its extended form), which makes the process suspended. Both calls are ntdll's exports
// on Windows and Wine alike; their records are declared here as ntdll has them (the toolchain's
// headers lack them).
#include "DeepStart.h"

#include <winternl.h>

#include "platform/services/LongPath.h"
#include "platform/system/ScopedHandle.h"

namespace {

struct ClientId {
    HANDLE process;
    HANDLE thread;
};

// Filled in by ntdll through a pointer, so the order and widths of the fields must stay as they
// are; the caller sets size before the call.
struct UserProcessInformation {
    ULONG size;
    HANDLE process;
    HANDLE thread;
    ClientId clientId;
    BYTE imageInformation[64];  // SECTION_IMAGE_INFORMATION, which needs fewer
};

// After the result come the image path, DLL path, current directory, command line, environment,
// window title, desktop, shell and runtime data.
typedef NTSTATUS(NTAPI* CreateProcessParameters)(PRTL_USER_PROCESS_PARAMETERS*, PUNICODE_STRING,
                                                 PUNICODE_STRING, PUNICODE_STRING, PUNICODE_STRING,
                                                 PVOID, PUNICODE_STRING, PUNICODE_STRING,
                                                 PUNICODE_STRING, PUNICODE_STRING);
typedef NTSTATUS(NTAPI* DestroyProcessParameters)(PRTL_USER_PROCESS_PARAMETERS);
typedef NTSTATUS(NTAPI* CreateUserProcess)(PUNICODE_STRING, ULONG, PRTL_USER_PROCESS_PARAMETERS,
                                           PSECURITY_DESCRIPTOR, PSECURITY_DESCRIPTOR, HANDLE,
                                           BOOLEAN, HANDLE, HANDLE, UserProcessInformation*);
typedef BOOLEAN(NTAPI* DosPathToNtPath)(PCWSTR, PUNICODE_STRING, PWSTR*, PVOID);
typedef VOID(NTAPI* FreeUnicodeString)(PUNICODE_STRING);

// Null when ntdll has no export of that name. The step through void (*)() keeps compilers from
// warning about a cast between unlike function types.
template <class Function>
Function Ntdll(const char* name)
{
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// Borrows the text's buffer without copying, so the CString must outlive the result and stay
// unchanged. Lengths are in bytes: 300 units give a Length of 600 and, with the terminator, a
// MaximumLength of 602.
UNICODE_STRING Counted(const CString& text)
{
    UNICODE_STRING counted;
    counted.Buffer = const_cast<PWSTR>(text.GetString());
    counted.Length = static_cast<USHORT>(text.GetLength() * sizeof(WCHAR));
    counted.MaximumLength = static_cast<USHORT>(counted.Length + sizeof(WCHAR));
    return counted;
}

// In milliseconds; a program still running after this minute is ended and reported as started but
// not finished.
const DWORD kLongestRun = 60000;
const ULONG kCaseInsensitive = 0x40;  // OBJ_CASE_INSENSITIVE

}  // namespace

ProgramResult RunBeneathCreateProcess(const CString& image, const CString& commandLine)
{
    ProgramResult result;
    const auto createParameters = Ntdll<CreateProcessParameters>("RtlCreateProcessParameters");
    const auto destroyParameters = Ntdll<DestroyProcessParameters>("RtlDestroyProcessParameters");
    const auto createProcess = Ntdll<CreateUserProcess>("RtlCreateUserProcess");
    const auto toNtPath = Ntdll<DosPathToNtPath>("RtlDosPathNameToNtPathName_U");
    const auto freeString = Ntdll<FreeUnicodeString>("RtlFreeUnicodeString");
    if (!createParameters || !destroyParameters || !createProcess || !toNtPath || !freeString)
        return result;

    UNICODE_STRING ntImage = {};
    // The conversion allocates ntImage's buffer, which freeString must release on every path from
    // here on.
    if (!toNtPath(CLongPath(image), &ntImage, nullptr, nullptr)) return result;
    UNICODE_STRING imageText = Counted(image);
    UNICODE_STRING commandLineText = Counted(commandLine);
    PRTL_USER_PROCESS_PARAMETERS parameters = nullptr;
    UserProcessInformation started = {};
    started.size = sizeof started;
    // Status 0 is success, and && keeps createProcess from running without parameters.
    const bool created =
        createParameters(&parameters, &imageText, nullptr, nullptr, &commandLineText, nullptr,
                         nullptr, nullptr, nullptr, nullptr) == 0 &&
        createProcess(&ntImage, kCaseInsensitive, parameters, nullptr, nullptr, nullptr, FALSE,
                      nullptr, nullptr, &started) == 0;
    // Both are released before the outcome is looked at, so a failed start leaks neither; a
    // started process has its own copy of the parameters.
    if (parameters) destroyParameters(parameters);
    freeString(&ntImage);
    if (!created) return result;

    const CKernelHandle process(started.process);
    const CKernelHandle thread(started.thread);
    // ResumeThread gives the previous suspend count, 1 for a fresh process, or -1 on failure. A
    // process that cannot be resumed would stay suspended for good, so it is ended.
    result.started = ResumeThread(thread) != static_cast<DWORD>(-1);
    if (!result.started) {
        TerminateProcess(process, 1);
        return result;
    }
    if (WaitForSingleObject(process, kLongestRun) == WAIT_OBJECT_0) {
        result.finished = true;
        GetExitCodeProcess(process, &result.exitCode);
    } else {
        // Termination is only requested by this call; the wait of up to five seconds lets the
        // process go before the caller touches its image.
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
    }
    return result;
}
