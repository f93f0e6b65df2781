// An update directory that the updater may read but not change (staged by another account, or on
// a read-only mount): what is staged stays staged, each move fails with its code in the log, and
// the install keeps every file it had, its main program first of all.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "ConfinedRun.h"
#include "ExpectedLog.h"
#include "FaultTesting.h"
#include "platform/linux/text/Names.h"

namespace {

std::vector<CString> SortedNames(const CString& directory)
{
    std::vector<CString> names = ListNames(directory);
    std::sort(names.begin(), names.end(),
              [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    return names;
}

std::string LinuxDirectory(const CString& directory)
{
    std::string path = LinuxPathOf(directory).c_str();
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

struct Case {
    const char* what;
    Confinement confinement;
    // The code every move fails with. A mount of its own is another file system to a rename, so
    // each file would be copied across; a source that cannot go is refused before the copy.
    int moveError;
};

void PrintTo(const Case& row, std::ostream* out) { *out << row.what; }

class ReadOnlyUpdateDirectory : public ::testing::TestWithParam<Case> {};

TEST_P(ReadOnlyUpdateDirectory, KeepsEveryInstalledFile)
{
    const Case& row = GetParam();
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to confine the updater";
    FaultInstall sample;
    sample.InstallMainProgram("old");
    WriteBytes(sample.Installed(TEXT("data.bin")), "old data");
    sample.StageMainProgram("new");
    WriteBytes(sample.Staged(TEXT("data.bin")), "new data");
    WriteBytes(sample.Staged(TEXT("notes.txt")), "new notes");
    const std::vector<CString> expected = ExpectedLog(sample, {{TEXT("Telmaro.exe"), row.moveError},
                                                               {TEXT("data.bin"), row.moveError},
                                                               {TEXT("notes.txt"), row.moveError}});
    const std::vector<CString> staged = SortedNames(sample.UpdateDir());

    Setting setting;
    setting.confinement = row.confinement;
    setting.updateDirectory = LinuxDirectory(sample.UpdateDir());
    TempDir runtime;  // the other account's own place for named mutexes
    std::string runtimePath;
    if (row.confinement == Confinement::OtherAccount) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "no account nobody";
        setting.uid = nobody->pw_uid;
        setting.gid = nobody->pw_gid;
        runtimePath = LinuxDirectory(runtime.Path());
        const std::string install = LinuxDirectory(sample.InstallDir());
        ASSERT_EQ(chown(runtimePath.c_str(), setting.uid, setting.gid), 0);
        ASSERT_EQ(chmod(runtimePath.c_str(), 0700), 0);
        ASSERT_EQ(chown(install.c_str(), setting.uid, setting.gid), 0);
        ASSERT_EQ(chmod(setting.updateDirectory.c_str(), 0555), 0);
    }

    ChildFailure failure = {false, 0};
    const ProgramResult result = sample.RunThrough([&](const CString& updater) {
        return RunConfined(updater, setting, EnvironmentWith(runtimePath), failure);
    });
    if (failure.confining && (failure.error == EPERM || failure.error == EACCES))
        GTEST_SKIP() << "cannot confine the updater here: " << std::strerror(failure.error);
    if (!failure.confining && failure.error == EACCES)
        GTEST_SKIP() << "the temporary directory is closed to the other account";
    ASSERT_TRUE(result.finished) << (failure.confining ? "confining: " : "starting: ")
                                 << std::strerror(failure.error);

    EXPECT_TRUE(sample.LogIsExactly(expected));
    EXPECT_EQ(MainProgramVersion(sample.Installed(TEXT("Telmaro.exe"))), "old");
    EXPECT_EQ(ReadBytes(sample.Installed(TEXT("data.bin"))), "old data");
    const std::vector<CString> installed = {TEXT("Telmaro.exe"), TEXT("data.bin"), TEXT("update"),
                                            TEXT("update_telmaro.log")};
    EXPECT_EQ(SortedNames(sample.InstallDir()), installed);
    EXPECT_EQ(SortedNames(sample.UpdateDir()), staged);
    EXPECT_EQ(MainProgramVersion(sample.Staged(TEXT("Telmaro.exe"))), "new");
}

INSTANTIATE_TEST_SUITE_P(
    Confined, ReadOnlyUpdateDirectory,
    ::testing::Values(Case{"StagedByAnotherAccount", Confinement::OtherAccount,
                           ERROR_ACCESS_DENIED},
                      Case{"OnAReadOnlyMount", Confinement::ReadOnlyMount, ERROR_WRITE_PROTECT}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

}  // namespace
