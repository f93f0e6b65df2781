// A program that a test starts and lets run beside what it does, such as a holder of a file
// while the updater works.
#pragma once

#include <string>

#include "TestProcess.h"
#include "platform/system/ScopedHandle.h"

class BackgroundProgram {
public:
    // Starts image with the whole command line; Started() tells whether it did.
    BackgroundProgram(const CString& image, const CString& commandLine);
    // A program still running is killed: a broken test leaves nothing behind.
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool Started() const { return m_process.IsValid(); }
    // Waits for its end (killing it after the time-out, when finished stays false).
    ProgramResult Wait(DWORD timeoutMilliseconds = 60000);

private:
    CKernelHandle m_process;
    bool m_ended = false;
    ProgramResult m_result;
};

// Waits until path exists: a helper's sign that it is ready. False after the time-out, which
// only a broken helper reaches.
bool WaitForFile(const CString& path, DWORD timeoutMilliseconds = 60000);
// Waits for a report that a helper writes whole and renames into place, and reads it (empty
// after the time-out). It is read sharing deletion: on Windows the helper's rename may still
// hold its handle, opened for deletion, when the new name appears.
std::string WaitForReport(const CString& path, DWORD timeoutMilliseconds = 60000);

// The code with which the system refuses to start image as a program (0 when it starts; it is
// then ended at once).
DWORD StartErrorOf(const CString& image);
