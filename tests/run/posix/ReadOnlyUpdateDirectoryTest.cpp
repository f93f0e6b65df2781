// An update directory that the updater may read but not change (staged by another account, or on
// a read-only mount): what is staged stays staged, each move fails with its code in the log, and
// the install keeps every file it had, its main program first of all.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "ExpectedLog.h"
#include "FaultTesting.h"
#include "Names.h"

extern char** environ;

namespace {

enum class Confinement { OtherAccount, ReadOnlyMount };

// What the updater's process does to itself before it becomes the updater.
struct Setting {
    Confinement confinement = Confinement::OtherAccount;
    uid_t uid = 0;
    gid_t gid = 0;
    std::string updateDirectory;  // Linux path
};

// What went wrong in the child, sent back through a pipe: nothing arrives when the updater runs.
struct ChildFailure {
    bool confining;  // else the start of the updater
    int error;
};

// In the child between fork and exec: system calls only.
int Confine(const Setting& setting)
{
    if (setting.confinement == Confinement::OtherAccount) {
        if (setgroups(0, nullptr) != 0 || setresgid(setting.gid, setting.gid, setting.gid) != 0 ||
            setresuid(setting.uid, setting.uid, setting.uid) != 0)
            return errno;
        return 0;
    }
    // A mount namespace of its own, so that the read-only view ends with the updater's process.
    const char* directory = setting.updateDirectory.c_str();
    if (unshare(CLONE_NEWNS) != 0 ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(directory, directory, nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, directory, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return errno;
    return 0;
}

std::vector<char*> PointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(&s[0]);
    pointers.push_back(nullptr);
    return pointers;
}

// The updater confined as setting says, with this environment; waits for it for a minute at
// most. failure tells what kept it from starting.
ProgramResult RunConfined(const CString& updater, const Setting& setting,
                          std::vector<std::string> environment, ChildFailure& failure)
{
    ProgramResult result;
    std::vector<std::string> arguments = {LinuxPathOf(updater).c_str()};
    const std::vector<char*> argv = PointersTo(arguments);
    const std::vector<char*> envp = PointersTo(environment);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return result;
    const pid_t child = fork();
    if (child == 0) {
        ChildFailure childFailure = {true, Confine(setting)};
        if (childFailure.error == 0) {
            execve(argv[0], argv.data(), envp.data());
            childFailure = {false, errno};
        }
        (void)!write(report[1], &childFailure, sizeof childFailure);
        _exit(127);
    }
    close(report[1]);
    if (child < 0) {
        close(report[0]);
        return result;
    }
    failure = {false, 0};
    const bool failed = read(report[0], &failure, sizeof failure) == sizeof failure;
    close(report[0]);
    result.started = !failed;
    int status = 0;
    for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; waited += 10) {
        if (waited >= 60000) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return result;
        }
        usleep(10000);
    }
    result.finished = !failed && WIFEXITED(status);
    result.exitCode = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : 0;
    return result;
}

// This process's environment, with XDG_RUNTIME_DIR set to runtime when it is given.
std::vector<std::string> EnvironmentWith(const std::string& runtime)
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        if (runtime.empty() || std::strncmp(*variable, "XDG_RUNTIME_DIR=", 16) != 0)
            environment.push_back(*variable);
    if (!runtime.empty()) environment.push_back("XDG_RUNTIME_DIR=" + runtime);
    return environment;
}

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
