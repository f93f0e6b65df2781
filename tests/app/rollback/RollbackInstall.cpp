/*
 * Sets up a sample install with an old version in place and a new one staged, then compares the
 * files on disk with both. The table filled in the constructor is the one source of expected
 * contents for every file check. The main programs' progress is read from a record kept beside the
 * install folder, and the waiting methods poll it, because a relaunched program can still be
 * running when the updater has ended. The combined checks wait for the record first and look at
 * the files afterwards.
 */
#include "RollbackInstall.h"

#include "BackgroundProgram.h"
#include "Executable.h"
#include "NativePath.h"
#include "norbe/handover.h"

namespace {

// Appended to the same program, so that the two versions differ in bytes and a comparison can tell
// which one is installed.
const char kNewProgramTrailer[] = "\nnew version of the main program\n";

std::string ProgramBytes() { return ReadBytes(BuildPath(ROLLBACK_MAIN_PROGRAM_PATH)); }

}  // namespace

RollbackInstall::RollbackInstall(const std::string& newBehaviour)
{
    // Each row is a name, its old bytes and its new bytes. Empty bytes mean that version does not
    // bring the file: added.txt is only staged, notes.txt only installed.
    m_files = {
        {TEXT("Telmaro.exe"), ProgramBytes(), ProgramBytes() + kNewProgramTrailer},
        {TEXT("behaviour.txt"), "old", newBehaviour},
        {TEXT("data.bin"), "old data", "new data"},
        {TEXT("added.txt"), "", "a file the old version lacks"},
        {TEXT("notes.txt"), "left alone", ""},
    };
    for (const CVersionFile& file : m_files) {
        if (!file.oldBytes.empty()) {
            EXPECT_TRUE(WriteBytes(m_sample.Installed(file.name), file.oldBytes));
        }
        if (!file.newBytes.empty()) {
            EXPECT_TRUE(WriteBytes(m_sample.Staged(file.name), file.newBytes));
        }
    }
    EXPECT_TRUE(SetExecutable(m_sample.Installed(TEXT("Telmaro.exe")), true));
    EXPECT_TRUE(SetExecutable(m_sample.Staged(TEXT("Telmaro.exe")), true));
}

CString RollbackInstall::RecordFolder() const
{
    const CString bare = m_sample.InstallDir().Left(m_sample.InstallDir().GetLength() - 1);
    return bare.Left(bare.ReverseFind('\\') + 1);
}

CString RollbackInstall::UpdaterCommandLine(const CString& arguments) const
{
    // The quotes keep a path with spaces in one argument.
    return WCHAR('"') + m_sample.Updater() + WCHAR('"') + WCHAR(' ') + arguments;
}

std::string RollbackInstall::Record() const
{
    return ReadBytes(RecordFolder() + TEXT("record.txt"));
}

bool RollbackInstall::WaitForRecordLine(const std::string& line) const
{
    // 1200 tries 50 ms apart, so at least a minute before giving up.
    for (int i = 0; i < 1200; ++i) {
        // The newlines on both sides match whole lines only, so a line still being written does
        // not count; the one put in front lets the first line match.
        if (("\n" + Record()).find("\n" + line + "\n") != std::string::npos) return true;
        Sleep(50);
    }
    return false;
}

bool RollbackInstall::WaitForRecord(const std::string& whole) const
{
    for (int i = 0; i < 1200; ++i) {
        // The whole record has to be equal, so the text must be its final state: once a further
        // line is added, this cannot come true.
        if (Record() == whole) return true;
        Sleep(50);
    }
    return false;
}

bool RollbackInstall::StopLingering() const
{
    // If the stop file cannot be written, there is no wait.
    return WriteBytes(RecordFolder() + TEXT("stop"), "stop") && WaitForRecordLine("linger ended");
}

::testing::AssertionResult RollbackInstall::OldStandsWithNewStaged() const
{
    for (const CVersionFile& file : m_files) {
        const CString installed = m_sample.Installed(file.name);
        // The condition picks the test: added.txt must not exist, while data.bin must hold its old
        // bytes.
        if (file.oldBytes.empty() ? Exists(installed) : ReadBytes(installed) != file.oldBytes)
            return ::testing::AssertionFailure() << Narrow(file.name) << " is not the old one";
        if (!file.newBytes.empty() && ReadBytes(m_sample.Staged(file.name)) != file.newBytes)
            return ::testing::AssertionFailure() << Narrow(file.name) << " is not staged again";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RollbackInstall::NewIsInstalled() const
{
    for (const CVersionFile& file : m_files) {
        // A file the update does not bring, such as notes.txt, must still have its old bytes.
        const std::string& expected = file.newBytes.empty() ? file.oldBytes : file.newBytes;
        if (ReadBytes(m_sample.Installed(file.name)) != expected)
            return ::testing::AssertionFailure() << Narrow(file.name) << " is not the new one";
    }
    return ::testing::AssertionSuccess();
}

void RollbackInstall::ChangeNewBehaviour(const std::string& behaviour)
{
    // The table changes along with the installed file, or later checks would expect the former
    // text. The staged copy is not touched.
    for (CVersionFile& file : m_files)
        if (CString(file.name) == TEXT("behaviour.txt")) file.newBytes = behaviour;
    EXPECT_TRUE(WriteBytes(m_sample.Installed(TEXT("behaviour.txt")), behaviour));
}

::testing::AssertionResult RollbackInstall::NewStands() const
{
    const ::testing::AssertionResult installed = NewIsInstalled();
    if (!installed) return installed;
    const std::vector<CString> staged = ListNames(m_sample.UpdateDir());
    // Exactly one entry may remain; an empty folder fails too.
    if (staged.size() != 1)
        return ::testing::AssertionFailure() << staged.size() << " entries in update/";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RollbackInstall::WholeFilesOnly() const
{
    // Looser than the other checks: a missing file passes, and either version may lie in either
    // folder, so it can hold in the middle of an update.
    for (const CVersionFile& file : m_files) {
        for (const CString& path : {m_sample.Installed(file.name), m_sample.Staged(file.name)}) {
            if (!Exists(path)) continue;
            const std::string bytes = ReadBytes(path);
            if (bytes != file.oldBytes && bytes != file.newBytes)
                return ::testing::AssertionFailure() << Narrow(path) << " is neither version";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RollbackInstall::StandsConfirmed() const
{
    // The line starts with the behaviour's name, so this suits only an install made with
    // "confirm".
    if (!WaitForRecordLine("confirm confirmed result=1 error=0"))
        return ::testing::AssertionFailure() << "no confirmation in the record: " << Record();
    if (::testing::AssertionResult stands = NewStands(); !stands) return stands;
    if (KeepFolderExists()) return ::testing::AssertionFailure() << "the keep folder stays";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RollbackInstall::WasUndone() const
{
    // The old program's end is awaited so that the files are compared after its relaunch is over.
    if (!WaitForRecordLine("old ended"))
        return ::testing::AssertionFailure() << "the old version never ended: " << Record();
    return OldStandsWithNewStaged();
}

bool RollbackInstall::KeepFolderExists() const
{
    return Exists(m_sample.UpdateDir() + TEXT(".norbe-rollback"));
}

int RollbackInstall::UpdatePending() const
{
    // The tests expect 1 while a staged set waits untouched, and 0 once it was applied or rolled
    // back.
    return norbe_update_pending(NativePathOf(m_sample.Updater()).c_str());
}
