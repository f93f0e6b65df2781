/*
 * Starts a program without waiting for it and keeps its process handle for later. The handle's
 * validity stands for a successful start, while m_ended records that a wait has settled the
 * result. Wait and the destructor share that flag, so a process is waited for or killed only once.
 * The free functions poll for the files by which a helper signals the test.
 */
#include "BackgroundProgram.h"

#include <vector>

#include "TestFiles.h"

BackgroundProgram::BackgroundProgram(const CString& image, const CString& commandLine)
{
    // CreateProcessW may write into the command line, so it gets a copy of its own, terminator
    // included.
    std::vector<WCHAR> buffer(commandLine.GetString(),
                              commandLine.GetString() + commandLine.GetLength() + 1);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(image, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return;
    CloseHandle(process.hThread);
    m_process.Reset(process.hProcess);
    m_result.started = true;
}

BackgroundProgram::~BackgroundProgram()
{
    if (Started() && !m_ended) Wait(0);
}

ProgramResult BackgroundProgram::Wait(DWORD timeoutMilliseconds)
{
    if (!Started() || m_ended) return m_result;
    if (WaitForSingleObject(m_process, timeoutMilliseconds) == WAIT_OBJECT_0) {
        m_result.finished = true;
        GetExitCodeProcess(m_process, &m_result.exitCode);
    } else {
        TerminateProcess(m_process, 1);
        // Termination is only requested above; this gives the process up to five seconds to be
        // gone.
        WaitForSingleObject(m_process, 5000);
    }
    m_ended = true;
    return m_result;
}

bool WaitForFile(const CString& path, DWORD timeoutMilliseconds)
{
    const DWORD start = GetTickCount();
    while (!Exists(path)) {
        // Unsigned subtraction stays right when the tick count wraps to 0.
        if (GetTickCount() - start >= timeoutMilliseconds) return false;
        Sleep(5);
    }
    return true;
}

std::string WaitForReport(const CString& path, DWORD timeoutMilliseconds)
{
    std::string report;
    if (!WaitForFile(path, timeoutMilliseconds)) return report;
    const CFileHandle file(CreateFileW(path, GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    char buffer[256];
    DWORD read = 0;
    while (file.IsValid() && ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        report.append(buffer, read);
    return report;
}

DWORD StartErrorOf(const CString& image)
{
    BackgroundProgram program(image, WCHAR('"') + image + WCHAR('"'));
    return program.Started() ? 0 : GetLastError();
}
