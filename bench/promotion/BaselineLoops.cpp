/*
 * Times plain loops of system calls over a sample update, as baselines for the updater's own
 * figures. ForEachFile walks the update directory and hands each name to a lambda, which joins it
 * to the two directory paths through a pair of PathBuilders and moves the file. BareRenames does
 * no more than that, while the two same-calls functions share SameCallsLoop, which also clears the
 * destination and logs the move. The renames empty the update directory, so each call needs a
 * fresh sample.
 */
#include "BaselineLoops.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <memory>

#include "BenchProcess.h"
#include "FileDescriptor.h"

namespace {

struct LinuxDirectoryEntry {  // the record getdents64 fills
    uint64_t inode;
    int64_t nextOffset;
    unsigned short length;
    unsigned char type;
    // The name runs on past this one byte to its terminating zero, inside the record's length
    // bytes.
    char name[1];
};

// Calls each(name) for every file of the directory but ownName, as the listing gives them.
template <class Each>
void ForEachFile(const std::string& directory, const std::string& ownName, Each each)
{
    const FileDescriptor listed(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listed.IsValid()) return;
    constexpr size_t kBufferSize = 64 * 1024;
    const std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    ssize_t filled;
    // Each call refills the buffer with whole records; 0 ends the listing, and so does an error's
    // -1.
    while ((filled = getdents64(listed.Get(), buffer.get(), kBufferSize)) > 0) {
        for (ssize_t next = 0; next < filled;) {
            const auto& entry = *reinterpret_cast<const LinuxDirectoryEntry*>(buffer.get() + next);
            // Step on before the test below, or its continue would meet the same record for ever.
            next += entry.length;
            if (entry.type == DT_DIR || ownName == entry.name) continue;
            each(entry.name);
        }
    }
}

// A directory path with its slash, and room to put a name after it.
class PathBuilder {
public:
    // The 1 is for the slash: "/a/b" has 4 characters, the slash goes to index 4 and names start
    // at 5.
    explicit PathBuilder(const std::string& directory) : m_length(directory.size() + 1)
    {
        std::memcpy(m_path, directory.data(), directory.size());
        m_path[directory.size()] = '/';
    }
    // The pointer is into this object and the next call overwrites the name, so two paths in use
    // together need two builders.
    const char* With(const char* name)
    {
        std::strcpy(m_path + m_length, name);
        return m_path;
    }

private:
    char m_path[8192];
    size_t m_length;
};

}  // namespace

double BareRenames(const SampleUpdate& sample, const std::string& ownName)
{
    PathBuilder source(sample.update);
    PathBuilder destination(sample.install);
    const double start = Now();
    ForEachFile(sample.update, ownName, [&](const char* name) {
        const char* from = source.With(name);
        // With this flag the rename fails when the destination exists, so this loop needs a sample
        // without old versions.
        renameat2(AT_FDCWD, from, AT_FDCWD, destination.With(name), RENAME_NOREPLACE);
    });
    return Now() - start;
}

namespace {

// The deletion as Windows' rules make it on Linux; the result is not looked at, as the loops'
// unlink's is not.
void DeleteWithChecks(const char* path)
{
    const FileDescriptor file(open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status;
    if (!file.IsValid() || fstat(file.Get(), &status) != 0) return;
    // When the lock is refused the old file stays, and the non-replacing rename that follows in
    // SameCallsLoop fails on it.
    if (flock(file.Get(), LOCK_EX | LOCK_NB) == 0) unlink(path);
}

double SameCallsLoop(const SampleUpdate& sample, const std::string& ownName, bool withChecks)
{
    PathBuilder source(sample.update);
    PathBuilder destination(sample.install);
    const std::string logPath = sample.install + "/update_telmaro.log";
    const double start = Now();
    FileDescriptor log(open(logPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    // One seek is enough: each write moves the offset on, and lines already in the log are kept.
    lseek(log.Get(), 0, SEEK_END);
    ForEachFile(sample.update, ownName, [&](const char* name) {
        const char* to = destination.With(name);
        if (withChecks)
            DeleteWithChecks(to);
        else
            unlink(to);
        renameat2(AT_FDCWD, source.With(name), AT_FDCWD, to, RENAME_NOREPLACE);
        const std::time_t now = std::time(nullptr);
        std::tm when;
        localtime_r(&now, &when);
        char line[512];
        const int length = std::snprintf(
            line, sizeof line, "%02d.%02d.%d/%02d:%02d:%02d : Перемещение файла '%s'\r\n",
            when.tm_mday, when.tm_mon + 1, when.tm_year + 1900, when.tm_hour, when.tm_min,
            when.tm_sec, name);
        if (write(log.Get(), line, static_cast<size_t>(length)) != length) std::perror("log");
    });
    log.Close();  // within the time, as the updater's close is
    return Now() - start;
}

}  // namespace

double SameCalls(const SampleUpdate& sample, const std::string& ownName)
{
    return SameCallsLoop(sample, ownName, false);
}

double SameCallsWithChecks(const SampleUpdate& sample, const std::string& ownName)
{
    return SameCallsLoop(sample, ownName, true);
}
