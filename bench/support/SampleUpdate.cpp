/*
 * Builds a temporary install tree under root for an update to work on. MakeSampleUpdate makes the
 * directories first, then fills them through WriteFiles, once for the new files and, if asked,
 * again for the old ones. On success the tree stays on disk, and removing base is left to the
 * caller.
 */
#include "SampleUpdate.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "BenchFiles.h"
#include "FileDescriptor.h"

namespace {

// One small file per name, made relative to its directory so that a large set is quick to make.
void WriteFiles(const std::string& directory, long count, const char* version)
{
    const FileDescriptor at(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!at.IsValid()) return;
    char name[32];
    char contents[64];
    for (long i = 0; i < count; ++i) {
        // The name depends on i alone, so old and new files pair up: 42 gives file-0000042.dat in
        // both directories.
        std::snprintf(name, sizeof name, "file-%07ld.dat", i);
        const int length = std::snprintf(contents, sizeof contents, "%s %s\n", version, name);
        const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
        const FileDescriptor file(openat(at.Get(), name, flags, 0644));
        if (file.IsValid() && write(file.Get(), contents, static_cast<size_t>(length)) != length)
            std::perror(name);
    }
}

}  // namespace

SampleUpdate MakeSampleUpdate(const std::string& root, const SampleContents& contents)
{
    SampleUpdate sample;
    const std::string base = MakeTempDirectory(root, "norbe-bench");
    if (base.empty()) return sample;
    const std::string install = base + "/app";
    const std::string update = install + "/update";
    if (!MakeDirectory(install) || !MakeDirectory(update)) {
        RemoveTree(base);
        return sample;
    }
    if (!contents.updater.empty()) {
        const size_t slash = contents.updater.rfind('/');
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare file name is kept
        // whole.
        CopyWholeFile(contents.updater, update + "/" + contents.updater.substr(slash + 1));
    }
    // An install has its main program; without one the updater would touch nothing.
    {
        const FileDescriptor main(
            open((install + "/Telmaro.exe").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0755));
        if (!main.IsValid()) std::perror("Telmaro.exe");
    }
    WriteFiles(update, contents.newFiles, "new");
    if (contents.oldVersions) WriteFiles(install, contents.newFiles, "old");
    SyncFileSystemOf(base);
    // The paths are set only here, so each earlier return leaves them empty, which is how a caller
    // tells failure.
    sample.base = base;
    sample.install = install;
    sample.update = update;
    return sample;
}
