// A sample install of the rollback main program: the old version installed with a data file and
// a file the update leaves alone, the new version staged with a new data file and a file of a
// name the install lacks. Each version's main program differs in its bytes and in its
// behaviour file (RollbackMainProgram.cpp).
#pragma once

#include <string>
#include <vector>

#include "SampleInstall.h"

struct CVersionFile {
    LPCWSTR name;
    std::string oldBytes;  // empty: the old version lacks the file
    std::string newBytes;  // empty: the update leaves the file alone
};

class RollbackInstall {
public:
    explicit RollbackInstall(const std::string& newBehaviour);

    SampleInstall& Sample() { return m_sample; }
    const std::vector<CVersionFile>& Files() const { return m_files; }
    CString RecordFolder() const;
    const CString& Updater() const { return m_sample.Updater(); }

    // Runs the updater with these arguments and waits for its end.
    ProgramResult RunUpdater(const CString& arguments) { return m_sample.Run(arguments); }
    // Starts the updater and lets it run; the caller kills it.
    CString UpdaterCommandLine(const CString& arguments) const;

    // Waits until the record holds line (the main programs' steps, in order); false after a
    // bound that only a broken run reaches.
    bool WaitForRecordLine(const std::string& line) const;
    std::string Record() const;
    // Waits until the record is exactly this; false after the same bound.
    bool WaitForRecord(const std::string& whole) const;
    // Tells a lingering main program to end, and waits until it has.
    bool StopLingering() const;

    // Every file of the install as the old version has it (and none that only the new has),
    // and the update directory holding the whole new set beside the updater.
    ::testing::AssertionResult OldStandsWithNewStaged() const;
    // Every file of the install as the new version has it, and the update directory empty of
    // all but the updater (and the keep folder gone).
    ::testing::AssertionResult NewStands() const;

    // Every file of the install as the new version has it, whatever the update directory holds.
    ::testing::AssertionResult NewIsInstalled() const;
    // The new version's behaviour changed where it is installed (and where an undo stages it).
    void ChangeNewBehaviour(const std::string& behaviour);

    // Every file of the version, in the install and in the update directory, whole: the old
    // bytes or the new ones (or absent).
    ::testing::AssertionResult WholeFilesOnly() const;

    // The whole outcome of a watched run, once the main programs' record shows it: the new
    // version confirmed, its update stands and nothing old is kept; or the old version ran
    // again, every file of it back, the new set staged again.
    ::testing::AssertionResult StandsConfirmed() const;
    ::testing::AssertionResult WasUndone() const;

    bool KeepFolderExists() const;
    int UpdatePending() const;  // norbe_update_pending for this install's updater

private:
    SampleInstall m_sample;
    std::vector<CVersionFile> m_files;
};
