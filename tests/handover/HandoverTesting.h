// Programs, names and files for the hand-over tests.
#pragma once

#include <string>

#include "TestFiles.h"
#include "platform/classlib/AfxString.h"
#include "platform/system/ScopedHandle.h"

// The built programs: the tests' helper (see HandoverHelper.cpp) and the stand-in main program.
CString HelperExecutable();
CString StandInExecutable();

CString Quoted(const CString& text);

// A mutex name that no other test, run or program uses.
CString UniqueMutexName();

// The content of a file once it exists and has some; empty when it has none within the time.
std::string WaitForFile(const CString& path, DWORD timeoutMilliseconds = 30000);

// A program that a test starts and does not wait for; killed when the test leaves it running.
class CStartedProgram {
public:
    // The command line is the quoted image, a blank and the arguments.
    CStartedProgram(const CString& image, const CString& arguments);
    ~CStartedProgram();
    CStartedProgram(const CStartedProgram&) = delete;
    CStartedProgram& operator=(const CStartedProgram&) = delete;

    bool Started() const { return m_process.IsValid(); }
    DWORD StartError() const { return m_startError; }
    DWORD ProcessId() const { return m_processId; }
    // Whether it ended within the time.
    bool WaitForEnd(DWORD timeoutMilliseconds = 30000);
    DWORD ExitCode() const;
    void Kill();

private:
    CKernelHandle m_process;
    DWORD m_startError = 0;
    DWORD m_processId = 0;
};

// The helper in one of its holding commands ("create-owned", "own", "open", "own-start",
// "hand-over") on a mutex, which holds until Stop() or Kill().
class CHelperHolding {
public:
    CHelperHolding(LPCWSTR command, const CString& mutexName);
    // The helper run from image (a copy of it), with a program for "hand-over" to start.
    CHelperHolding(const CString& image, LPCWSTR command, const CString& mutexName,
                   const CString& program);
    // What the helper wrote once it held (a last-error code or a wait result); empty if it did
    // not within the time.
    std::string WaitForReady(DWORD timeoutMilliseconds = 30000) const;
    bool IsReady() const { return Exists(ReadyPath()); }
    CString ReadyPath() const { return m_files / TEXT("ready"); }
    // Lets it end without a release; whether it ended.
    bool Stop();
    void Kill() { m_program.Kill(); }
    bool WaitForEnd() { return m_program.WaitForEnd(); }

private:
    TempDir m_files;
    CStartedProgram m_program;
};
