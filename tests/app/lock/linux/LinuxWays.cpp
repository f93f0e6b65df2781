// The ways two updaters on one Linux install reach it apart: with two runtime directories (two
// sessions, a service beside a user, where named mutexes live apart), through a symbolic link to
// the install directory, as two accounts (each with a runtime directory of its own), and with a
// named mutexes' directory that another account made first (as anyone can make the shared
// fallback /tmp/named-mutex-UID of an account that has no runtime directory).
#include <ftw.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestFiles.h"
#include "TogetherRuns.h"
#include "platform/linux/text/Names.h"
#include "tests/support/linux/StdText.h"

namespace {

std::string LinuxPath(const CString& path) { return Std(LinuxPathOf(path)); }

CString WindowsPath(const std::string& linuxPath)
{
    return CString(WindowsPathOf(linuxPath.c_str()).c_str());
}

CString Utf16(const std::string& text) { return CString(Utf16Of(text.c_str()).c_str()); }

CString Quoted(const std::string& text) { return TEXT("\"") + Utf16(text) + TEXT("\""); }

std::string WithoutTrailingSlash(std::string path)
{
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

const char kEnv[] = "/usr/bin/env";
const char kSetpriv[] = "/usr/bin/setpriv";

// The updater started through env with XDG_RUNTIME_DIR set to runtimeDirectory, behind prefix
// (a program and its words that start env in turn) when there is one.
UpdaterStart WithRuntimeDirectory(const CString& updater, const std::string& runtimeDirectory,
                                  const std::string& prefix = std::string())
{
    const std::string program = prefix.empty() ? kEnv : kSetpriv;
    std::string words = prefix.empty() ? std::string() : prefix + " " + kEnv + " ";
    words += "XDG_RUNTIME_DIR=" + runtimeDirectory;
    return {WindowsPath(program),
            Quoted(program) + TEXT(" ") + Utf16(words) + TEXT(" ") + Quoted(LinuxPath(updater))};
}

// A runtime directory as the named mutexes want it: the owner's alone.
std::string MakeRuntimeDirectory(const TempDir& scratch, const char* name, uid_t owner, gid_t group)
{
    const std::string path = LinuxPath(scratch / Utf16(name));
    EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    EXPECT_EQ(chown(path.c_str(), owner, group), 0) << path;
    return path;
}

class TwoRuntimeDirectories : public TwoWays {
public:
    std::vector<UpdaterStart> StartsFor(const SampleInstall& install, std::string&) override
    {
        const CString updater = install.Updater();
        return {WithRuntimeDirectory(updater, MakeRuntimeDirectory(m_scratch, "one", 0, 0)),
                WithRuntimeDirectory(updater, MakeRuntimeDirectory(m_scratch, "two", 0, 0))};
    }

private:
    TempDir m_scratch;
};

class SymbolicLink : public TwoWays {
public:
    ~SymbolicLink() override
    {
        if (!m_link.empty()) unlink(m_link.c_str());
    }
    std::vector<UpdaterStart> StartsFor(const SampleInstall& install, std::string&) override
    {
        m_link = LinuxPath(m_scratch / TEXT("install-link"));
        const std::string target = WithoutTrailingSlash(LinuxPath(install.InstallDir()));
        EXPECT_EQ(symlink(target.c_str(), m_link.c_str()), 0) << m_link;
        const CString throughLink =
            WindowsPath(m_link) + TEXT("\\update\\") + FileNameOf(install.Updater());
        return {UpdaterAt(install.Updater()), UpdaterAt(throughLink)};
    }

private:
    TempDir m_scratch;
    std::string m_link;
};

uid_t g_owner;
gid_t g_group;

int Chown(const char* path, const struct stat*, int, struct FTW*)
{
    return lchown(path, g_owner, g_group);
}

// The install handed to another account, which then may change it as its owner.
bool GiveTree(const std::string& path, uid_t owner, gid_t group)
{
    g_owner = owner;
    g_group = group;
    return nftw(path.c_str(), Chown, 16, FTW_PHYS) == 0;
}

// So that another account can reach what lies inside.
bool LetOthersThrough(const std::string& directory)
{
    struct stat status;
    return stat(directory.c_str(), &status) == 0 &&
           chmod(directory.c_str(), (status.st_mode & 07777) | S_IXGRP | S_IXOTH) == 0;
}

// root's updater and nobody's (its privileges dropped by setpriv), on an install that nobody
// owns; each with a runtime directory of its own, as two accounts have.
class TwoAccounts : public TwoWays {
public:
    std::vector<UpdaterStart> StartsFor(const SampleInstall& install, std::string& whyNot) override
    {
        const struct passwd* nobody = getpwnam("nobody");
        if (geteuid() != 0 || !nobody || access(kSetpriv, X_OK) != 0) {
            whyNot = "needs root, an account named nobody and setpriv";
            return {};
        }
        const std::string directory = WithoutTrailingSlash(LinuxPath(install.InstallDir()));
        EXPECT_TRUE(GiveTree(directory, nobody->pw_uid, nobody->pw_gid)) << directory;
        EXPECT_TRUE(LetOthersThrough(directory.substr(0, directory.rfind('/'))));
        EXPECT_TRUE(LetOthersThrough(WithoutTrailingSlash(LinuxPath(m_scratch.Path()))));
        const std::string asNobody = "--reuid=" + std::to_string(nobody->pw_uid) +
                                     " --regid=" + std::to_string(nobody->pw_gid) +
                                     " --clear-groups";
        const CString updater = install.Updater();
        return {
            WithRuntimeDirectory(updater, MakeRuntimeDirectory(m_scratch, "root", 0, 0)),
            WithRuntimeDirectory(
                updater, MakeRuntimeDirectory(m_scratch, "nobody", nobody->pw_uid, nobody->pw_gid),
                asNobody)};
    }

private:
    TempDir m_scratch;
};

// Both updaters root's, with a runtime directory that nobody owns: the layer refuses it, so no
// named mutex can be had there.
class RuntimeDirectoryOfAnotherAccount : public TwoWays {
public:
    std::vector<UpdaterStart> StartsFor(const SampleInstall& install, std::string& whyNot) override
    {
        const struct passwd* nobody = getpwnam("nobody");
        if (geteuid() != 0 || !nobody) {
            whyNot = "needs root and an account named nobody";
            return {};
        }
        const std::string taken =
            MakeRuntimeDirectory(m_scratch, "taken", nobody->pw_uid, nobody->pw_gid);
        const CString updater = install.Updater();
        return {WithRuntimeDirectory(updater, taken), WithRuntimeDirectory(updater, taken)};
    }

private:
    TempDir m_scratch;
};

template <class Ways>
std::unique_ptr<TwoWays> Make()
{
    return std::make_unique<Ways>();
}

}  // namespace

std::vector<TwoWaysRow> TwoWaysOfThisSystem()
{
    return {{"WithTwoRuntimeDirectories", Make<TwoRuntimeDirectories>},
            {"ThroughASymbolicLink", Make<SymbolicLink>},
            {"AsTwoAccounts", Make<TwoAccounts>},
            {"WithARuntimeDirectoryOfAnotherAccount", Make<RuntimeDirectoryOfAnotherAccount>}};
}
