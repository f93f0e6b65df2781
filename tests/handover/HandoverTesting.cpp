/*
 * Starts programs for the tests and talks to the helper through files. A CHelperHolding passes the
 * paths of a ready and a stop file on the helper's command line: WaitForReady polls the first
 * until it has content, Stop creates the second and waits for the process to end. CStartedProgram
 * beneath it holds the process handle and kills a program still running at destruction, so that a
 * test that ends early does not leave it behind.
 */
#include "HandoverTesting.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestProcess.h"

CString HelperExecutable() { return BuildPath(HANDOVER_HELPER_PATH); }
CString StandInExecutable() { return BuildPath(STANDIN_PATH); }

CString Quoted(const CString& text) { return TEXT('"') + text + TEXT('"'); }

CString UniqueMutexName()
{
    static unsigned serial = 0;
    CString name;
    name.Format(TEXT("norbe-test-%u-%u-%u"), static_cast<unsigned>(GetCurrentProcessId()),
                static_cast<unsigned>(GetTickCount()), serial++);
    return name;
}

std::string WaitForFile(const CString& path, DWORD timeoutMilliseconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        // Wine's rename keeps the file open for a moment after it has appeared.
        const std::string content = ReadBytes(path);
        // An empty file counts as not yet written. The unsigned difference stays right when the
        // tick count wraps: from 0xFFFFFFF0 to 0x10 is 32.
        if (!content.empty() || GetTickCount() - start > timeoutMilliseconds) return content;
        Sleep(2);
    }
}

CStartedProgram::CStartedProgram(const CString& image, const CString& arguments)
{
    const CString commandLine = Quoted(image) + TEXT(" ") + arguments;
    // CreateProcessW may write into the command line, so it gets a writable copy, terminator
    // included.
    std::vector<WCHAR> buffer(commandLine.GetString(),
                              commandLine.GetString() + commandLine.GetLength() + 1);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(image, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
        m_startError = GetLastError();
        return;
    }
    m_process.Reset(started.hProcess);
    const CKernelHandle thread(started.hThread);
    m_processId = started.dwProcessId;
}

CStartedProgram::~CStartedProgram()
{
    if (Started() && !WaitForEnd(0)) Kill();
}

bool CStartedProgram::WaitForEnd(DWORD timeoutMilliseconds)
{
    return Started() && WaitForSingleObject(m_process, timeoutMilliseconds) == WAIT_OBJECT_0;
}

DWORD CStartedProgram::ExitCode() const
{
    // Returned unchanged when the query fails; a program still running reports STILL_ACTIVE, so
    // wait for its end first.
    DWORD code = 0xDEAD;
    GetExitCodeProcess(m_process, &code);
    return code;
}

void CStartedProgram::Kill()
{
    if (!Started()) return;
    TerminateProcess(m_process, 9);
    // TerminateProcess returns before the process is gone; once this wait succeeds, its ownership
    // of a mutex has ended too.
    WaitForSingleObject(m_process, 30000);
}

CHelperHolding::CHelperHolding(LPCWSTR command, const CString& mutexName)
    : CHelperHolding(HelperExecutable(), command, mutexName, CString())
{
}

// m_files is declared before m_program, so its paths exist when the command line is built, and it
// outlives the process handle. The mutex name goes unquoted and so must hold no blank.
CHelperHolding::CHelperHolding(const CString& image, LPCWSTR command, const CString& mutexName,
                               const CString& program)
    : m_program(image, CString(command) + TEXT(" ") + mutexName + TEXT(" ") +
                           (program.IsEmpty() ? CString() : Quoted(program) + TEXT(" ")) +
                           Quoted(m_files / TEXT("ready")) + TEXT(" ") +
                           Quoted(m_files / TEXT("stop")))
{
    EXPECT_TRUE(m_program.Started()) << "helper start error " << m_program.StartError();
}

std::string CHelperHolding::WaitForReady(DWORD timeoutMilliseconds) const
{
    return WaitForFile(m_files / TEXT("ready"), timeoutMilliseconds);
}

bool CHelperHolding::Stop()
{
    // The helper looks only for the file's existence, so it can be empty.
    WriteBytes(m_files / TEXT("stop"), "");
    return m_program.WaitForEnd();
}
