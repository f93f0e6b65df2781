/*
 * Turns build paths into the system's form and runs a program to its end, killing it after the
 * time-out. A caller tells the outcomes apart by started and finished; exitCode means something
 * only when both are true.
 */
#include "TestProcess.h"

CString BuildPath(const char* path)
{
    CString native;
    // The cast keeps bytes above 127 from being sign-extended into wrong wide characters.
    for (; *path; ++path) native += WCHAR(*path == '/' ? '\\' : static_cast<unsigned char>(*path));
    return native;
}

CString NorbeExecutable() { return BuildPath(NORBE_EXE_PATH); }

ProgramResult RunProgram(const CString& image, const CString& commandLine, DWORD timeoutMilliseconds)
{
    ProgramResult result;
    CString line = commandLine;
    WCHAR buffer[32768];
    // Leaves room for the terminator in the buffer of 32768.
    const int length = line.GetLength() < 32767 ? line.GetLength() : 32767;
    for (int i = 0; i < length; ++i) buffer[i] = line.GetAt(i);
    buffer[length] = 0;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(image, buffer, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return result;
    result.started = true;
    if (WaitForSingleObject(process.hProcess, timeoutMilliseconds) == WAIT_OBJECT_0) {
        result.finished = true;
        GetExitCodeProcess(process.hProcess, &result.exitCode);
    } else {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}
