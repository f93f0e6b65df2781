#include "platform/classlib/Programs.h"

#include "platform/system/ScopedHandle.h"

bool CommandLineContains(LPCWSTR text) { return CString(GetCommandLineW()).Find(text) != -1; }

BOOL StartProgram(LPCWSTR image, CString commandLine)
{
    // A start-up record is required: the platform reads it, and a null one faults.
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    // The start may write to its command line.
    if (!CreateProcessW(image, commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &started))
        return FALSE;
    const CKernelHandle process(started.hProcess);
    const CKernelHandle thread(started.hThread);
    return TRUE;
}
