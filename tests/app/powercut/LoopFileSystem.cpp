#include "LoopFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/types.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// Not in the distribution's user headers; the values are the kernel's (fs/ext4/ext4.h).
constexpr unsigned long kExt4Shutdown = _IOR('X', 125, __u32);
constexpr __u32 kShutdownWithoutLogFlush = 0x2;

// The journal is committed only when the test says so: no timer commits while the updater runs.
const char kMountOptions[] = "loop,commit=600";
constexpr int kImageMegabytes = 32;
const char kHashSeed[] = "6e6f7262-6500-4000-8000-706f77657263";

}  // namespace

// A failure shows the command and what it said, so that a mount that fails says why.
bool RunCommand(const std::string& commandLine)
{
    char output[] = "/tmp/norbe-command-XXXXXX";
    const int outputFile = mkstemp(output);
    if (outputFile < 0) return false;
    close(outputFile);
    const std::string quiet = commandLine + " >'" + output + "' 2>&1";
    const int status = std::system(quiet.c_str());
    const bool succeeded = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!succeeded) {
        std::fprintf(stderr, "failed: %s\n", commandLine.c_str());
        std::system(("cat '" + std::string(output) + "' >&2").c_str());
    }
    unlink(output);
    return succeeded;
}

LoopFileSystem::LoopFileSystem(std::string pristineImage, std::string image,
                               std::string mountPoint)
    : m_pristineImage(std::move(pristineImage)),
      m_image(std::move(image)),
      m_mountPoint(std::move(mountPoint))
{
    std::filesystem::create_directories(m_mountPoint);
}

LoopFileSystem::~LoopFileSystem()
{
    if (m_mounted) Unmount();
}

// Inode tables and journal made at once, so no background initialisation writes to the image;
// a fixed directory hash, so the listing's order, and with it a seed's cuts, is the same on
// every run.
bool LoopFileSystem::MakePristineImage(const std::string& path)
{
    return RunCommand("truncate -s " + std::to_string(kImageMegabytes) + "M '" + path + "'") &&
           RunCommand("mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0,hash_seed=" +
                      std::string(kHashSeed) + " '" + path + "'");
}

// Never over an image still mounted, and always into a new file: a loop device that the last
// life's unmount has not let go of yet writes to the old one, not into this life.
bool LoopFileSystem::MountFresh()
{
    if (m_mounted && !Unmount()) return false;
    std::error_code error;
    std::filesystem::remove(m_image, error);
    std::filesystem::copy_file(m_pristineImage, m_image, error);
    return !error && Mount();
}

namespace {

// Mounts and unmounts of loop images are the machine's: a mount made at the same moment as
// another (another test run) can reach for the same free loop device, and an unmount right after
// a cut has been seen to fail once on a busy machine and then cascade into every later cut. A few
// more tries (each failure printed) before it counts as a fault.
bool RunCommandWithRetries(const std::string& commandLine)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0) usleep(200 * 1000);
        if (RunCommand(commandLine)) return true;
    }
    return false;
}

// Whether a file system is mounted on path: it lies on another device than its parent.
bool IsMountPoint(const std::string& path)
{
    struct stat self {}, parent {};
    return stat(path.c_str(), &self) == 0 && stat((path + "/..").c_str(), &parent) == 0 &&
           self.st_dev != parent.st_dev;
}

// Whether link (a /proc entry) leads to path or beneath it.
bool LeadsUnder(const std::string& link, const std::string& path)
{
    char target[4096];
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) return false;
    const std::string text(target, static_cast<size_t>(length));
    return text == path || text.compare(0, path.size() + 1, path + "/") == 0;
}

// Whether some process runs a program from beneath path, works or is rooted there, or has a file
// there open: an unmount fails while one does.
using Listing = std::unique_ptr<DIR, int (*)(DIR*)>;

Listing ListingOf(const std::string& directory)
{
    return Listing(opendir(directory.c_str()), closedir);
}

bool HoldsAFileUnder(const std::string& process, const std::string& path)
{
    const Listing descriptors = ListingOf(process + "/fd");
    if (!descriptors) return false;
    while (const dirent* descriptor = readdir(descriptors.get())) {
        if (descriptor->d_name[0] != '.' &&
            LeadsUnder(process + "/fd/" + descriptor->d_name, path))
            return true;
    }
    return false;
}

bool InUse(const std::string& path)
{
    const Listing processes = ListingOf("/proc");
    if (!processes) return false;
    while (const dirent* process = readdir(processes.get())) {
        if (process->d_name[0] < '0' || process->d_name[0] > '9') continue;
        const std::string base = std::string("/proc/") + process->d_name;
        if (LeadsUnder(base + "/exe", path) || LeadsUnder(base + "/cwd", path) ||
            LeadsUnder(base + "/root", path) || HoldsAFileUnder(base, path))
            return true;
    }
    return false;
}

}  // namespace

bool LoopFileSystem::Mount()
{
    const std::string command = std::string("mount -t ext4 -o ") + kMountOptions + " '" +
                                m_image + "' '" + m_mountPoint + "'";
    // A mount on a busy machine has been seen to report a failure and yet be in place (every
    // retry then "already mounted"): what is mounted counts, not what mount said.
    for (int attempt = 0; attempt < 5 && !m_mounted; ++attempt) {
        if (attempt > 0) usleep(200 * 1000);
        m_mounted = RunCommand(command) || IsMountPoint(m_mountPoint);
    }
    return m_mounted;
}

bool LoopFileSystem::Unmount()
{
    // The main programs an updater relaunched run from the file system and end by themselves,
    // as slowly as a loaded machine lets them: the unmount waits for them (two minutes at most,
    // which only a program that hangs outlasts).
    for (int poll = 0; m_mounted && poll < 2400 && InUse(m_mountPoint); ++poll)
        usleep(50 * 1000);
    if (m_mounted && RunCommandWithRetries("umount '" + m_mountPoint + "'")) m_mounted = false;
    return !m_mounted;
}

bool LoopFileSystem::CommitJournal()
{
    const std::string path = m_mountPoint + "/unrelated";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool committed = write(fd, "x", 1) == 1 && fsync(fd) == 0;
    close(fd);
    return committed;
}

bool LoopFileSystem::CutPower()
{
    const int fd = open(m_mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    __u32 flags = kShutdownWithoutLogFlush;
    const bool cut = ioctl(fd, kExt4Shutdown, &flags) == 0;
    close(fd);
    return cut;
}

bool MachineLoopLock::Take()
{
    if (m_file < 0) m_file = open("/tmp/norbe-power-cut.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    return m_file >= 0 && flock(m_file, LOCK_EX) == 0;
}

MachineLoopLock::~MachineLoopLock()
{
    if (m_file >= 0) close(m_file);  // the lock goes with it
}
