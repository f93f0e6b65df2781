// On Windows the updater starts its file work only once the main program that started it has
// ended: a running image cannot be deleted. The main program is known by its file, however its
// path was spelt: here it runs through a second drive letter for the install's folder, while
// the updater runs by the install's own path.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "HandoverTesting.h"
#include "LogText.h"
#include "SecondDrive.h"
#include "TestProcess.h"
#include "contract/HandoverNames.h"

namespace {

const char kNewMainProgram[] = "the new main program";
const WCHAR kLogName[] = TEXT("update_telmaro.log");

// An install whose running main program is the tests' helper; its update brings a new main
// program (a file, never run: the relaunch merely fails) and a data file.
class StarterInstall {
public:
    StarterInstall() : m_install(m_root / TEXT("app\\")), m_update(m_install + TEXT("update\\"))
    {
        const CString norbe = NorbeExecutable();
        m_updater = m_update + norbe.Mid(norbe.ReverseFind('\\') + 1);
        EXPECT_TRUE(MakeDirectory(m_install) && MakeDirectory(m_update));
        EXPECT_TRUE(CopyProgram(HelperExecutable(), MainProgram()));
        EXPECT_TRUE(CopyProgram(norbe, m_updater));
        EXPECT_TRUE(WriteBytes(m_update + TEXT("Telmaro.exe"), kNewMainProgram));
        EXPECT_TRUE(WriteBytes(m_update + TEXT("new.dat"), "new"));
    }

    const CString& Root() const { return m_root.Path(); }
    CString MainProgram() const { return m_install + TEXT("Telmaro.exe"); }
    CString Installed(LPCWSTR name) const { return m_install + name; }
    const CString& Updater() const { return m_updater; }
    std::string Log() const { return ReadBytes(Installed(kLogName)); }

    // Whether the log has appeared within the time: the file work begins with its opening.
    bool WaitForLog(DWORD timeoutMilliseconds) const
    {
        for (const DWORD start = GetTickCount(); !Exists(Installed(kLogName)); Sleep(5))
            if (GetTickCount() - start > timeoutMilliseconds) return false;
        return true;
    }
    // Whether the log has come to hold so many lines within the time.
    bool WaitForLogLines(long count, DWORD timeoutMilliseconds) const
    {
        for (const DWORD start = GetTickCount();; Sleep(5)) {
            const std::string log = Log();
            if (std::count(log.begin(), log.end(), '\n') >= count) return true;
            if (GetTickCount() - start > timeoutMilliseconds) return false;
        }
    }
    // Whether the log reports a failed deletion or move (the relaunch of a main program that
    // is no program fails, and may say so).
    bool LogHasFileError() const
    {
        const std::string log = Log();
        return LogReports(log, LogLineForm::DeletionError) ||
               LogReports(log, LogLineForm::MoveError);
    }
    // Whether the updater has ended within a minute: its image can be deleted once it has.
    bool WaitForUpdaterToEnd() const
    {
        for (const DWORD start = GetTickCount(); !DeleteFileW(m_updater); Sleep(10))
            if (GetTickCount() - start > 60000) return false;
        return true;
    }

private:
    TempDir m_root;
    CString m_install;
    CString m_update;
    CString m_updater;
};

TEST(StarterThroughASecondDriveLetter, IsWaitedForBeforeTheFileWork)
{
    const StarterInstall install;
    const CSecondDrive drive(install.Root());
    if (!drive.Exists()) GTEST_SKIP() << "no second drive letter for the install's folder";
    CHelperHolding starter(drive.Spelling(install.MainProgram()), TEXT("hand-over"),
                           kHandoverMutexName, install.Updater());
    ASSERT_EQ(starter.WaitForReady(), "0");
    // Long enough for an updater that did not wait to begin its file work, which would retry
    // the replacement of the running image until its time is up.
    EXPECT_FALSE(install.WaitForLog(1500)) << "the file work began while the starter ran";
    EXPECT_TRUE(starter.Stop());

    // The deletion and the two moves, without a failure.
    ASSERT_TRUE(install.WaitForLogLines(3, 30000)) << install.Log();
    EXPECT_FALSE(install.LogHasFileError()) << install.Log();
    EXPECT_TRUE(install.WaitForUpdaterToEnd());
    EXPECT_TRUE(ReadBytes(install.MainProgram()) == kNewMainProgram) << "the old one stayed";
    EXPECT_EQ(ReadBytes(install.Installed(TEXT("new.dat"))), "new");
}

}  // namespace
