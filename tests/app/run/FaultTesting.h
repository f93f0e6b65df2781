// Sample installs for the fault tests, whose main programs are real programs (so that the
// relaunch succeeds and logs nothing), and helper programs that hold or read their files.
#pragma once

#include <memory>
#include <string>

#include "BackgroundProgram.h"
#include "SampleInstall.h"

// The fault helper (FaultHelper.cpp).
CString FaultHelper();
// The version of the main program at path (see FaultInstall), or a short account of what stands
// there instead (a whole image in a failure message would drown it).
std::string MainProgramVersion(const CString& path);

// Its main programs are copies of the helper, which ends at once when relaunched, each with its
// version appended to the image to tell one copy from another.
class FaultInstall : public SampleInstall {
public:
    // Waits a moment for a relaunched main program to let go of its image, so that the install
    // can be removed (a running program's image cannot be deleted on Windows).
    ~FaultInstall();

    void InstallMainProgram(const char* version);
    void StageMainProgram(const char* version);
    // An update run without arguments, expected to finish.
    ProgramResult RunUpdate();
    // LogIs, and no line more: LogIs lets a last line report a failed relaunch, which a run
    // with a real main program must not have.
    ::testing::AssertionResult LogIsExactly(const std::vector<CString>& messages) const;
};

// A helper holding a file: holding once the constructor has returned, unless Holding() fails;
// it lets go on its own after the given time.
class FileHolder {
public:
    // access and share as the helper's "hold" takes them.
    FileHolder(const CString& path, LPCWSTR access, LPCWSTR share, DWORD milliseconds);

    ::testing::AssertionResult Holding() const;
    ProgramResult Wait() { return m_program->Wait(); }

private:
    TempDir m_reports;
    std::unique_ptr<BackgroundProgram> m_program;
    std::string m_ready;  // the helper's report of its open
};
