// Files and directories for the benchmarks, straight on the system calls.
#pragma once

#include <string>

// "tmpfs", "ext4", "xfs", "btrfs" or "other": the file system that holds path.
std::string FileSystemOf(const std::string& path);

// A new directory under root, named after prefix; empty when it cannot be made.
std::string MakeTempDirectory(const std::string& root, const char* prefix);
void RemoveTree(const std::string& path);
bool MakeDirectory(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& bytes, int mode = 0644);
std::string ReadWholeFile(const std::string& path);
bool CopyWholeFile(const std::string& from, const std::string& to);
// Writes back what the file system still holds in memory, so that a measurement that follows
// does not pay for the writes of its preparation.
void SyncFileSystemOf(const std::string& path);
// A directory on a disk file system for the runs "on the disk": $TMPDIR, /var/tmp or /tmp,
// whichever is first not a tmpfs; else fallback.
std::string DiskDirectory(const std::string& fallback);

// Gives this process, and the programs it starts, a runtime directory of their own, so that the
// hand-over mutex of the programs measured is not the one of other programs on the machine (a
// test that holds it would stall a run, a run would disturb the test). Removed at exit.
void UsePrivateRuntimeDirectory();
