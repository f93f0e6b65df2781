#include "LoopFileSystem.h"

#include <fcntl.h>
#include <linux/types.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Not in the distribution's user headers; the values are the kernel's (fs/ext4/ext4.h).
constexpr unsigned long kExt4Shutdown = _IOR('X', 125, __u32);
constexpr __u32 kShutdownWithoutLogFlush = 0x2;

// The journal is committed only when the test says so: no timer commits while the updater runs.
const char kMountOptions[] = "loop,commit=600";
constexpr int kImageMegabytes = 32;
const char kHashSeed[] = "6e6f7262-6500-4000-8000-706f77657263";

}  // namespace

bool RunCommand(const std::string& commandLine)
{
    const std::string quiet = commandLine + " >/dev/null 2>&1";
    const int status = std::system(quiet.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

bool LoopFileSystem::MountFresh()
{
    std::error_code error;
    std::filesystem::copy_file(m_pristineImage, m_image,
                               std::filesystem::copy_options::overwrite_existing, error);
    return !error && Mount();
}

// Two mounts of loop images made at once (another test run on the machine) can reach for the
// same free loop device, and one of them then fails: a few more tries, not a fault of the update.
bool LoopFileSystem::Mount()
{
    const std::string command = std::string("mount -t ext4 -o ") + kMountOptions + " '" +
                                m_image + "' '" + m_mountPoint + "'";
    for (int attempt = 0; attempt < 5 && !m_mounted; ++attempt) {
        if (attempt > 0) usleep(200 * 1000);
        m_mounted = RunCommand(command);
    }
    return m_mounted;
}

bool LoopFileSystem::Unmount()
{
    if (!RunCommand("umount '" + m_mountPoint + "'")) return false;
    m_mounted = false;
    return true;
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
