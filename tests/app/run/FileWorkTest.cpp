// The file work under faults: what is deleted, moved and logged when something is in the way.
#include <gtest/gtest.h>

#include "HeldFile.h"
#include "SampleInstall.h"
#include "platform/system/ScopedHandle.h"

namespace {

// The name with its ASCII letters in capitals.
CString InCapitals(const CString& name)
{
    CString capitals;
    for (int i = 0; i < name.GetLength(); ++i) {
        const WCHAR ch = name.GetAt(i);
        capitals += (ch >= 'a' && ch <= 'z') ? WCHAR(ch - 'a' + 'A') : ch;
    }
    return capitals;
}

class FileWork : public ::testing::Test {
protected:
    ProgramResult RunUpdate()
    {
        const ProgramResult result = sample.Run(TEXT(""));
        EXPECT_TRUE(result.finished);
        return result;
    }
    SampleInstall sample;
};

TEST_F(FileWork, AMissingMainProgramIsLoggedWithTheSystemsCode)
{
    WriteBytes(sample.Staged(TEXT("Telmaro.exe")), "new");
    RunUpdate();
    EXPECT_TRUE(sample.LogIs({DeletionMessage(TEXT("Telmaro.exe")), DeletionErrorMessage(2),
                              MoveMessage(TEXT("Telmaro.exe"))}));
    EXPECT_EQ(ReadBytes(sample.Installed(TEXT("Telmaro.exe"))), "new");
}

// What the update directory holds in the main program's name decides whether the old one goes.
// Without a file of that name (an update that ships none, or a run after an interrupted one
// that had moved it up already) the installed one is the only main program there is. A new one
// takes the old one's place before any other file moves.
TEST(OldProgramRemoval, TheMainProgramIsReplacedFirstAndOnlyWhenANewOneIsStaged)
{
    enum class Staged { File, Nothing, Directory };
    const struct {
        const char* what;
        Staged staged;
        const char* installedAfter;
    } cases[] = {
        {"a new main program", Staged::File, "new main"},
        {"no main program", Staged::Nothing, "installed main"},
        {"a directory of its name", Staged::Directory, "installed main"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        SampleInstall sample;
        WriteBytes(sample.Installed(TEXT("Telmaro.exe")), "installed main");
        WriteBytes(sample.LogPath(), "an earlier run\r\n");
        if (row.staged == Staged::File) WriteBytes(sample.Staged(TEXT("Telmaro.exe")), "new main");
        if (row.staged == Staged::Directory) MakeDirectory(sample.Staged(TEXT("Telmaro.exe")));
        WriteBytes(sample.Staged(TEXT("data.bin")), "new data");
        WriteBytes(sample.Staged(TEXT("more.bin")), "more data");
        const std::vector<CString> expected = sample.CleanRunMessages();
        if (row.staged == Staged::File) {
            ASSERT_GE(expected.size(), 2u);
            EXPECT_EQ(expected[1], MoveMessage(TEXT("Telmaro.exe")));
        }

        ASSERT_TRUE(sample.Run(TEXT("")).finished);

        // The log is started afresh all the same.
        EXPECT_TRUE(sample.LogIs(expected));
        EXPECT_EQ(ReadBytes(sample.Installed(TEXT("Telmaro.exe"))), row.installedAfter);
        EXPECT_EQ(ReadBytes(sample.Installed(TEXT("data.bin"))), "new data");
    }
}

// A directory in the old main program's place is no file to replace: it stays, and the new main
// program waits in the update directory. The deletion's code and the move's tell why.
TEST(OldProgramInTheWay, ADirectoryStaysAndKeepsTheNewOneStaged)
{
    SampleInstall sample;
    const CString installed = sample.Installed(TEXT("Telmaro.exe"));
    MakeDirectory(installed);
    WriteBytes(sample.Staged(TEXT("Telmaro.exe")), "new");
    ASSERT_TRUE(sample.Run(TEXT("")).finished);
    EXPECT_TRUE(sample.LogIs({DeletionMessage(TEXT("Telmaro.exe")), DeletionErrorMessage(5),
                              MoveMessage(TEXT("Telmaro.exe")), MoveErrorMessage(5)}));
    EXPECT_TRUE(IsDirectory(installed));
    EXPECT_EQ(ReadBytes(sample.Staged(TEXT("Telmaro.exe"))), "new");
}

TEST_F(FileWork, ADestinationInTheWayFailsOnlyItsOwnMove)
{
    WriteBytes(sample.Installed(TEXT("Telmaro.exe")), "old");
    MakeDirectory(sample.Installed(TEXT("blocked.dat")));
    WriteBytes(sample.Staged(TEXT("blocked.dat")), "new blocked");
    WriteBytes(sample.Staged(TEXT("free.dat")), "new free");
    std::vector<CString> expected;
    for (const CString& name : ListNames(sample.UpdateDir())) {
        if (name == FileNameOf(sample.Updater())) continue;
        expected.push_back(MoveMessage(name));
        if (name == CString(TEXT("blocked.dat"))) expected.push_back(MoveErrorMessage(5));
    }
    RunUpdate();
    EXPECT_TRUE(sample.LogIs(expected));
    EXPECT_EQ(ReadBytes(sample.Staged(TEXT("blocked.dat"))), "new blocked");
    EXPECT_EQ(ReadBytes(sample.Installed(TEXT("free.dat"))), "new free");
}

// The run holds the log open while it works, so a new file of the log's name cannot take its
// place: the run's record stays whole, and the new file stays staged.
TEST_F(FileWork, AStagedFileNamedAsTheLogLeavesTheRunsLogWhole)
{
    WriteBytes(sample.Installed(TEXT("Telmaro.exe")), "old");
    WriteBytes(sample.Staged(TEXT("update_telmaro.log")), "staged log");
    RunUpdate();
    EXPECT_TRUE(sample.LogIs(
        {MoveMessage(TEXT("update_telmaro.log")), MoveErrorMessage(ERROR_SHARING_VIOLATION)}));
    EXPECT_EQ(ReadBytes(sample.Staged(TEXT("update_telmaro.log"))), "staged log");
}

// A log that another program holds for the whole run is waited for within the retry budget,
// and then the update goes on without it: the files matter more than their record.
TEST_F(FileWork, ALockedLogIsLeftAsItWasWhileTheFilesStillMove)
{
    WriteBytes(sample.Installed(TEXT("Telmaro.exe")), "old");
    WriteBytes(sample.LogPath(), "an earlier run\r\n");
    WriteBytes(sample.Staged(TEXT("Telmaro.exe")), "new main");
    WriteBytes(sample.Staged(TEXT("data.bin")), "new");
    {
        CFileHandle locked(HoldExclusively(sample.LogPath()));
        RunUpdate();
    }
    EXPECT_EQ(sample.Log(), "an earlier run\r\n");
    EXPECT_EQ(ReadBytes(sample.Installed(TEXT("Telmaro.exe"))), "new main");
    EXPECT_EQ(ReadBytes(sample.Installed(TEXT("data.bin"))), "new");
}

TEST_F(FileWork, SubDirectoriesAndTheUpdaterItselfStayUnlogged)
{
    WriteBytes(sample.Installed(TEXT("Telmaro.exe")), "old");
    MakeDirectory(sample.Staged(TEXT("sub")));
    WriteBytes(sample.Staged(TEXT("sub\\deep.txt")), "deep");
    RunUpdate();
    EXPECT_TRUE(sample.LogIs({}));
    EXPECT_EQ(ReadBytes(sample.Staged(TEXT("sub\\deep.txt"))), "deep");
    EXPECT_TRUE(Exists(sample.Updater()));
}

// Names are compared exactly: a file named like the updater in capitals is not the updater.
// (Where names cannot differ only in case, the system reports the module path in the listing's
// case, so there is nothing to see.)
TEST_F(FileWork, ANameDifferingFromTheUpdatersOnlyInCaseIsMoved)
{
    const CString own = FileNameOf(sample.Updater());
    const CString capitals = InCapitals(own);
    if (Exists(sample.Staged(capitals))) GTEST_SKIP() << "names here do not differ by case";
    WriteBytes(sample.Staged(capitals), "not the updater");
    WriteBytes(sample.Installed(TEXT("Telmaro.exe")), "old");
    RunUpdate();
    EXPECT_TRUE(sample.LogIs({MoveMessage(capitals)}));
    EXPECT_EQ(ReadBytes(sample.Installed(capitals)), "not the updater");
    EXPECT_TRUE(Exists(sample.Updater()));
}

// Where names ignore letter case, the updater started under another spelling of its own name
// (as a starter may spell it) still knows itself in the listing: it stays, unlogged. Windows
// reports the module path as it was spelt; Wine as the file system holds it, so there this
// shows nothing more than the plain case.
TEST_F(FileWork, StartedUnderAnotherSpellingOfItsNameTheUpdaterStays)
{
    const CString own = FileNameOf(sample.Updater());
    const CString capitals = InCapitals(own);
    const CString respelt = sample.Staged(capitals);
    if (!Exists(respelt)) GTEST_SKIP() << "names here differ by case";
    WriteBytes(sample.Installed(TEXT("Telmaro.exe")), "old");
    WriteBytes(sample.Staged(TEXT("data.bin")), "new");
    const ProgramResult result = RunProgram(respelt, WCHAR('"') + respelt + WCHAR('"'));
    ASSERT_TRUE(result.finished);
    const std::string log = sample.Log();
    EXPECT_NE(log.find(Ansi(MoveMessage(TEXT("data.bin")))), std::string::npos) << log;
    EXPECT_EQ(log.find(Ansi(MoveMessage(own))), std::string::npos) << log;
    EXPECT_EQ(log.find(Ansi(MoveMessage(capitals))), std::string::npos) << log;
    EXPECT_TRUE(Exists(sample.Updater()));
    EXPECT_FALSE(Exists(sample.Installed(own)));
}

// Names with blanks and Cyrillic letters everywhere; where the file system can hold them, also
// characters Windows forbids in names (shown as U+F000 + code) and bytes that are not UTF-8
// (shown as lone surrogates).
TEST_F(FileWork, EveryNameMovesUnderItsOwnName)
{
    const CString names[] = {TEXT("with blanks .txt"), TEXT("Новые данные.dat"),
                             TEXT("colon\uF03A star\uF02A pipe\uF07C.txt"),
                             CString(TEXT("bad byte ")) + WCHAR(0xDCFF) + TEXT(".bin")};
    std::vector<CString> created;
    for (const CString& name : names)
        if (WriteBytes(sample.Staged(name), Narrow(name))) created.push_back(name);
    // Linux holds every one of these names; Windows may refuse the last two.
    ASSERT_GE(created.size(), NamesHoldAnyBytes() ? 4u : 2u);
    WriteBytes(sample.Installed(TEXT("Telmaro.exe")), "old");
    const std::vector<CString> expected = sample.CleanRunMessages();
    RunUpdate();
    EXPECT_TRUE(sample.LogIs(expected));
    for (const CString& name : created) {
        EXPECT_EQ(ReadBytes(sample.Installed(name)), Narrow(name)) << Narrow(name);
        EXPECT_FALSE(Exists(sample.Staged(name))) << Narrow(name);
    }
}

// An updater whose install directory comes out empty (at a root, or with a module path without a
// backslash) would resolve bare names against the current directory: it must touch nothing.
TEST(EmptyInstallDirectory, TouchesNoFileAnywhere)
{
    const char* modulePaths[] = {"norbe.exe", "\\norbe.exe"};
    for (const char* modulePath : modulePaths) {
        SCOPED_TRACE(modulePath);
        TempDir current;
        WriteBytes(current / TEXT("Telmaro.exe"), "main");
        WriteBytes(current / TEXT("update_telmaro.log"), "log");
        WriteBytes(current / TEXT("data.bin"), "data");
        SetEnvironment("NORBE_TEST_MODULE_PATH", modulePath);
        CString arguments = CString(TEXT("cwd ")) + current.Path() + TEXT(" both");
        const CString runner = BuildPath(PHASE_RUNNER_AT_PATH);
        const ProgramResult result =
            RunProgram(runner, WCHAR('"') + runner + TEXT("\" ") + arguments);
        SetEnvironment("NORBE_TEST_MODULE_PATH", nullptr);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 0u);
        EXPECT_EQ(ReadBytes(current / TEXT("Telmaro.exe")), "main");
        EXPECT_EQ(ReadBytes(current / TEXT("update_telmaro.log")), "log");
        EXPECT_EQ(ReadBytes(current / TEXT("data.bin")), "data");
        EXPECT_EQ(ListNames(current.Path()).size(), 3u);
    }
}

}  // namespace
