/*
 * Builds a staged update under one root and judges by file contents what became of it. Stage
 * writes the old and new versions, StartUpdater runs the updater copied in beside them, and the
 * fault methods read the directories back and compare them with contents computed again from each
 * file's index. Nothing about the files is remembered between calls, so the checks also work after
 * the file system was shut down and mounted again. Stage has to come first, on a root that has no
 * app directory yet.
 */
#include "StagedUpdate.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <set>

#include "LogText.h"

// Passed on to the updater, so a variable the test has unset, such as DISPLAY, is absent there
// too.
extern char** environ;

namespace {

// Written as a main program writes: plain writes, no fsync.
bool WriteUnflushed(const std::string& path, const std::string& bytes, mode_t mode = 0644)
{
    // The mode counts only when the file is created, and the umask still narrows it.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    // A short write counts as a failure; it is not continued.
    const bool written =
        write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // close stands first so that it runs even when the write failed.
    return close(fd) == 0 && written;
}

struct FileState {
    bool exists = false;
    std::string contents;
};

// A file that cannot be opened reads as missing; an empty one exists with no contents. The checks
// depend on that difference.
FileState Read(const std::string& path)
{
    FileState state;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return state;
    state.exists = true;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        state.contents.append(buffer, static_cast<size_t>(n));
    close(fd);
    return state;
}

std::string Describe(const FileState& state)
{
    if (!state.exists) return "missing";
    if (state.contents.empty()) return "empty";
    // The first 24 bytes take in the version and the name, so a fault shows which file's contents
    // were found.
    return std::to_string(state.contents.size()) + " bytes \"" + state.contents.substr(0, 24) +
           "...\"";
}

// The entries of a directory, without "." and "..".
std::set<std::string> NamesIn(const std::string& directory)
{
    std::set<std::string> names;
    // The deleter is not called for a null pointer, so a directory that cannot be opened simply
    // gives an empty set.
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(directory.c_str()), closedir);
    if (!listing) return names;
    while (const dirent* entry = readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.insert(name);
    }
    return names;
}

}  // namespace

StagedUpdate::StagedUpdate(std::string root)
    : m_install(root + "/app/"), m_update(root + "/app/update/")
{
}

std::string StagedUpdate::NameOf(int index)
{
    // Loops start at -1 to take in the main program: 301 names in all, with 7 giving f007.dat.
    if (index < 0) return "Telmaro.exe";
    char name[32];
    snprintf(name, sizeof name, "f%03d.dat", index);
    return name;
}

// From 40 bytes to about 20 KB: inline, one-block and multi-block files alike.
std::string StagedUpdate::NewContents(int index)
{
    // Index -1 gives 40 bytes, index 0 gives 7959 and index 2 gives 3797 (23757 % 20000 + 40),
    // each before the final newline. The 40 keeps resize from cutting into the name.
    const size_t length = 40 + static_cast<size_t>((index + 1) * 7919 % 20000);
    std::string contents = "new " + NameOf(index) + " ";
    contents.resize(length, static_cast<char>('a' + (index + 26) % 26));
    return contents + "\n";
}

std::string StagedUpdate::OldContents(int index) { return "old " + NameOf(index) + "\n"; }

bool StagedUpdate::Stage(const std::string& updaterProgram) const
{
    // The update directory lies inside the install, so the order matters. An existing directory
    // fails the staging.
    if (mkdir(m_install.c_str(), 0755) != 0 || mkdir(m_update.c_str(), 0755) != 0) return false;
    const FileState program = Read(updaterProgram);
    // The updater's copy needs the execute bits, as StartUpdater runs it from here.
    if (program.contents.empty() || !WriteUnflushed(m_update + "norbe", program.contents, 0755))
        return false;
    for (int i = -1; i < kFileCount; ++i) {
        if (HasOldVersion(i) && !WriteUnflushed(m_install + NameOf(i), OldContents(i)))
            return false;
        if (!WriteUnflushed(m_update + NameOf(i), NewContents(i))) return false;
    }
    return true;
}

std::vector<std::string> StagedUpdate::FaultsAfterCut() const
{
    std::vector<std::string> faults;
    for (int i = -1; i < kFileCount; ++i) {
        const std::string name = NameOf(i);
        const FileState installed = Read(m_install + name);
        const FileState staged = Read(m_update + name);
        // Being absent from the install is no fault by itself: the new file may still wait in the
        // update directory, which newKept checks.
        const bool installedWhole = !installed.exists || installed.contents == NewContents(i) ||
                                    (HasOldVersion(i) && installed.contents == OldContents(i));
        const bool stagedWhole = !staged.exists || staged.contents == NewContents(i);
        // Catches an old file left with no new one to replace it: f002.dat whole and old in the
        // install, but gone from the update directory, is a lost update.
        const bool newKept = installed.contents == NewContents(i) || staged.exists;
        if (installedWhole && stagedWhole && newKept) continue;
        faults.push_back(name + ": install " + Describe(installed) + ", update " +
                         Describe(staged));
    }
    // The main program is never absent, whatever else is: without it there is no install.
    if (!Read(MainProgramPath()).exists)
        faults.push_back("no Telmaro.exe in the install directory");
    // A missing log reads as empty, which LogFault accepts.
    const std::string logFault = LogFault(Read(m_install + "update_telmaro.log").contents);
    if (!logFault.empty()) faults.push_back(logFault);
    return faults;
}

std::vector<std::string> StagedUpdate::FaultsOfCompleteUpdate() const
{
    std::vector<std::string> faults;
    for (int i = -1; i < kFileCount; ++i) {
        const std::string name = NameOf(i);
        const FileState installed = Read(m_install + name);
        const FileState staged = Read(m_update + name);
        // Both halves are needed: a new file that is installed but also still staged counts as not
        // promoted.
        if (installed.contents == NewContents(i) && !staged.exists) continue;
        faults.push_back(name + " not promoted: install " + Describe(installed) + ", update " +
                         Describe(staged));
    }
    return faults;
}

std::vector<std::string> StagedUpdate::Leftovers() const
{
    // The update directory is itself an entry of the install, so it belongs to the expected names.
    std::set<std::string> installNames = {"update", "update_telmaro.log"};
    for (int i = -1; i < kFileCount; ++i)
        installNames.insert(NameOf(i));
    std::vector<std::string> leftovers;
    for (const std::string& name : NamesIn(m_install))
        if (!installNames.count(name)) leftovers.push_back("left over: " + name);
    for (const std::string& name : NamesIn(m_update))
        if (name != "norbe") leftovers.push_back("left over: update/" + name);
    return leftovers;
}

bool StagedUpdate::HasFilesToMove() const
{
    for (int i = -1; i < kFileCount; ++i) {
        if (Read(m_update + NameOf(i)).exists) return true;
    }
    return false;
}

pid_t StagedUpdate::StartUpdater() const
{
    const std::string program = m_update + "norbe";
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    // posix_spawn returns an error number, not -1. The child is the caller's to wait for.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

// The log is UTF-8 here (the tests run under a UTF-8 locale).
std::string LogFault(const std::string& log)
{
    size_t at = 0;
    while (at < log.size()) {
        const size_t end = log.find("\r\n", at);
        const std::string piece = log.substr(at, end == std::string::npos ? end : end + 2 - at);
        if (end == std::string::npos ||
            ReadLogLine(log.substr(at, end - at)).form == LogLineForm::None)
            return "log: not a whole line at byte " + std::to_string(at) + ": \"" + piece + "\"";
        // The piece includes its line end, so a line of 10 bytes moves the position from 0 to 12.
        at += piece.size();
    }
    return std::string();
}
