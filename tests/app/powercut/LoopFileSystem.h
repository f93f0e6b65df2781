// A small ext4 file system in a file, mounted on a loop device, that can lose power: shut down
// without writing out its journal, so that only what was already committed survives, as after a
// cut. Needs root (mount) and loop devices.
#pragma once

#include <string>

// Runs a program of the system with its arguments and waits; true when it exited with 0.
bool RunCommand(const std::string& commandLine);

class LoopFileSystem {
public:
    // pristineImage: a fresh file system made once, copied for every life of this one.
    LoopFileSystem(std::string pristineImage, std::string image, std::string mountPoint);
    ~LoopFileSystem();
    LoopFileSystem(const LoopFileSystem&) = delete;
    LoopFileSystem& operator=(const LoopFileSystem&) = delete;

    static bool MakePristineImage(const std::string& path);

    const std::string& MountPoint() const { return m_mountPoint; }

    // A fresh copy of the pristine image, mounted.
    bool MountFresh();
    // Mounts the image as it is, replaying its journal.
    bool Mount();
    bool Unmount();
    // Commits the journal now, as any fsync does: writes to a file outside the update and
    // syncs it.
    bool CommitJournal();
    // The cut: from now on nothing more reaches the image; the journal's uncommitted part is lost.
    bool CutPower();

private:
    std::string m_pristineImage;
    std::string m_image;
    std::string m_mountPoint;
    bool m_mounted = false;
};

// Loop devices are the machine's: a power-cut run of another build that mounts and unmounts at
// the same moment can take the device this one is being given or releasing. Taken for a test's
// length, it lets one such run at a time work on the machine.
class MachineLoopLock {
public:
    MachineLoopLock() = default;
    ~MachineLoopLock();
    MachineLoopLock(const MachineLoopLock&) = delete;
    MachineLoopLock& operator=(const MachineLoopLock&) = delete;

    bool Take();  // waits for the other runs; false when the lock file cannot be had

private:
    int m_file = -1;
};
