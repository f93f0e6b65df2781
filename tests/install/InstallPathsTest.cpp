/*
 * Checks how the updater's paths follow from the text and result of a module path query. The text
 * up to and including the last backslash is the update directory and the rest is the own file
 * name; the install directory is one level up, and the main program and the log lie in it. The
 * table test hands InstallPathsFromModuleQuery made-up buffers and results, so it needs no such
 * files on disk, while the last test runs DeriveInstallPaths on the test program's own path.
 */
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "install/InstallPaths.h"

namespace {

struct PathsCase {
    const char* row;
    CString modulePath;
    DWORD queryResult;  // 0: the length of modulePath
    CString updateDirectory;
    CString ownFileName;
    CString installDirectory;
    CString mainExecutablePath;
    CString logPath;
};

CString Repeat(WCHAR ch, int count)
{
    CString s;
    for (int i = 0; i < count; ++i) s += ch;
    return s;
}

TEST(InstallPaths, DerivedFromTheModulePathQuery)
{
    // 1 + 246 + 12 units make 259, which with the terminator exactly fill a buffer of MAX_PATH
    // (260).
    const CString longest = TEXT("\\") + Repeat('d', 246) + TEXT("\\u\\norbe.exe");  // 259
    ASSERT_EQ(longest.GetLength(), 259);
    // 248 units, so the log path expected below has 248 + 18 = 266: a derived path may be longer
    // than MAX_PATH and must not be cut.
    const CString longestInstall = TEXT("\\") + Repeat('d', 246) + TEXT("\\");
    // With no directory above the updater, the install directory is empty and the other two paths
    // are bare names; an unusable query leaves even those empty.
    const PathsCase cases[] = {
        {"typical", TEXT("\\Apps\\Main\\Upd\\norbe.exe"), 0, TEXT("\\Apps\\Main\\Upd\\"),
         TEXT("norbe.exe"), TEXT("\\Apps\\Main\\"), TEXT("\\Apps\\Main\\Telmaro.exe"),
         TEXT("\\Apps\\Main\\update_telmaro.log")},
        {"update directory below the root", TEXT("\\Upd\\norbe.exe"), 0, TEXT("\\Upd\\"),
         TEXT("norbe.exe"), TEXT("\\"), TEXT("\\Telmaro.exe"), TEXT("\\update_telmaro.log")},
        {"updater at the root", TEXT("\\norbe.exe"), 0, TEXT("\\"), TEXT("norbe.exe"), TEXT(""),
         TEXT("Telmaro.exe"), TEXT("update_telmaro.log")},
        {"no backslash", TEXT("norbe.exe"), 0, TEXT(""), TEXT("norbe.exe"), TEXT(""),
         TEXT("Telmaro.exe"), TEXT("update_telmaro.log")},
        {"letter case and blanks kept", TEXT("\\Program Files\\TELMARO\\Upd\\NorBe.EXE"), 0,
         TEXT("\\Program Files\\TELMARO\\Upd\\"), TEXT("NorBe.EXE"),
         TEXT("\\Program Files\\TELMARO\\"), TEXT("\\Program Files\\TELMARO\\Telmaro.exe"),
         TEXT("\\Program Files\\TELMARO\\update_telmaro.log")},
        {"forward slash is an ordinary character", TEXT("C:\\a/b\\u/v\\n/x.exe"), 0,
         TEXT("C:\\a/b\\u/v\\"), TEXT("n/x.exe"), TEXT("C:\\a/b\\"), TEXT("C:\\a/b\\Telmaro.exe"),
         TEXT("C:\\a/b\\update_telmaro.log")},
        {"longest path that fits", longest, 0, longestInstall + TEXT("u\\"), TEXT("norbe.exe"),
         longestInstall, longestInstall + TEXT("Telmaro.exe"),
         longestInstall + TEXT("update_telmaro.log")},
        {"truncated query", longest, MAX_PATH, TEXT(""), TEXT(""), TEXT(""), TEXT(""), TEXT("")},
        {"failed query", TEXT(""), 0, TEXT(""), TEXT(""), TEXT(""), TEXT(""), TEXT("")},
    };
    for (const PathsCase& c : cases) {
        WCHAR buffer[MAX_PATH] = {};
        const CString& modulePath = c.modulePath;
        // Stops at 259 units, so that the last element stays zero and ends the text.
        for (int i = 0; i < modulePath.GetLength() && i < MAX_PATH - 1; ++i)
            buffer[i] = modulePath.GetAt(i);
        // The truncated row has the same text as the longest one that fits; only its result, 260
        // instead of 259, tells them apart. The empty path of the failed row gives 0.
        const DWORD result = c.queryResult ? c.queryResult : static_cast<DWORD>(modulePath.GetLength());
        const CInstallPaths paths = InstallPathsFromModuleQuery(buffer, MAX_PATH, result);
        EXPECT_EQ(paths.updateDirectory, c.updateDirectory) << c.row;
        EXPECT_EQ(paths.ownFileName, c.ownFileName) << c.row;
        EXPECT_EQ(paths.installDirectory, c.installDirectory) << c.row;
        EXPECT_EQ(paths.mainExecutablePath, c.mainExecutablePath) << c.row;
        EXPECT_EQ(paths.logPath, c.logPath) << c.row;
    }
}

TEST(InstallPaths, OfTheRunningProgramNameItsOwnFile)
{
    WCHAR buffer[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, buffer, MAX_PATH), 0u);
    const CString modulePath(buffer);
    const CInstallPaths paths = DeriveInstallPaths();
    // Joined, the two parts must give back the whole path, so the backslash between them belongs
    // to the directory.
    EXPECT_EQ(paths.updateDirectory + paths.ownFileName, modulePath);
    EXPECT_EQ(paths.ownFileName.Find('\\'), -1);
    EXPECT_EQ(paths.updateDirectory.Find(paths.installDirectory), 0);
    EXPECT_EQ(paths.mainExecutablePath, paths.installDirectory + TEXT("Telmaro.exe"));
}

}  // namespace
