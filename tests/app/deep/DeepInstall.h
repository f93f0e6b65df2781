// A sample install deeper than MAX_PATH: nested directories (with blanks in their names) down to
// an install directory whose updater path is exactly as long as asked, the old main program and
// the staged files of an update. Its files are made and read in the form the system takes at any
// length (LongPath.h), so the fixture works at any depth on both builds.
#pragma once

#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestProcess.h"

// The stand-in main program (DeepMainProgram.cpp) with a version appended, to tell copies apart.
std::string DeepMainProgram(const char* version);
// The version of such a copy, or a short account of bytes that are none (a whole image in a
// failure message would drown it).
std::string DeepMainProgramVersion(const std::string& bytes);

class DeepInstall {
public:
    explicit DeepInstall(int updaterLength);
    // Waits a moment for a relaunched main program to let go of its image (a running program's
    // image cannot be deleted on Windows), then removes the whole tree.
    ~DeepInstall();
    DeepInstall(const DeepInstall&) = delete;
    DeepInstall& operator=(const DeepInstall&) = delete;

    const CString& InstallDir() const { return m_install; }
    const CString& UpdateDir() const { return m_update; }
    const CString& Updater() const { return m_updater; }
    CString Installed(LPCWSTR name) const { return m_install + name; }
    CString Staged(LPCWSTR name) const { return m_update + name; }
    CString MainProgram() const { return Installed(TEXT("Telmaro.exe")); }

    bool Put(const CString& path, const std::string& bytes) const;
    bool PutProgram(const CString& path, const std::string& image) const;
    bool PutDirectory(const CString& path) const;
    std::string Read(const CString& path) const;  // empty when unreadable
    bool Exists(const CString& path) const;
    std::vector<CString> UpdateDirNames() const;

    // The log's messages, each line's timestamp taken off; a line without CR LF, or without a
    // timestamp, comes as it is, so that the comparison shows it.
    std::vector<std::string> LogMessages() const;
    // The messages of a clean run of what is staged now (the main program's deletion and move,
    // then a move for every other file in the listing's order), and a relaunch failure with
    // startError unless it is 0.
    std::vector<std::string> CleanRunMessages(DWORD startError) const;

    // Runs the updater with these arguments after its path and waits for its end.
    ProgramResult RunUpdater(const CString& arguments) const;
    // The record of the relaunched main program (its command line), once there is one; empty
    // when none comes within half a minute.
    std::string WaitForRelaunchRecord() const;

private:
    TempDir m_root;
    CString m_install;
    CString m_update;
    CString m_updater;
};

// How the updater's relaunch starts the main program at image (the image as CLongPath gives it,
// the plain path heading the command line), waiting for the program's end: the start's error
// code, 0 when it started.
DWORD StartErrorOfRelaunch(const CString& image);

// Quoted as the relaunch's command line quotes a path with blanks.
CString Quoted(const CString& text);
