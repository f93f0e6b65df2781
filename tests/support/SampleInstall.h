// A sample install in a temporary directory: the install directory with the old main program,
// its update directory with the updater (a copy of the built program) and the new files.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestProcess.h"

class SampleInstall {
public:
    // Copies the program at image into the update directory under its own file name.
    explicit SampleInstall(const CString& image = NorbeExecutable());

    const CString& InstallDir() const { return m_install; }
    const CString& UpdateDir() const { return m_update; }
    const CString& Updater() const { return m_updater; }  // path of the copied program
    CString Installed(LPCWSTR name) const { return m_install + name; }
    CString Staged(LPCWSTR name) const { return m_update + name; }
    CString LogPath() const { return m_install + TEXT("update_telmaro.log"); }

    // Runs the copied program with these arguments after its path; notes the clock around it.
    ProgramResult Run(const CString& arguments);
    // Runs the copied program as start does it (say, under another account), which gets the
    // program's path and waits for its end; notes the clock around it as Run does.
    ProgramResult RunThrough(const std::function<ProgramResult(const CString& updater)>& start);

    std::string Log() const { return ReadBytes(LogPath()); }

    // The log expected of the last run: the lines' texts in the ANSI code page, each after a
    // timestamp of a second within the run, and perhaps a last line that reports the failed
    // start of a main program that is no program.
    ::testing::AssertionResult LogIs(const std::vector<CString>& messages) const;

    // The log messages of a clean run of what is staged now: the old main program's deletion
    // and the new one's move first, when one is staged, then a move for every other file in the
    // listing's order.
    std::vector<CString> CleanRunMessages() const;

private:
    TempDir m_root;
    CString m_install;
    CString m_update;
    CString m_updater;
    std::time_t m_started = 0;
    std::time_t m_ended = 0;
};

// Log messages without their timestamp prefix.
CString DeletionMessage(LPCWSTR name);
CString DeletionErrorMessage(int code);
CString MoveMessage(LPCWSTR name);
CString MoveErrorMessage(int code);
CString RelaunchErrorMessage(int code);

// The bare file name of a path.
CString FileNameOf(const CString& path);
