// Directory searches: FindFirstFileW / FindNextFileW / FindClose over a pattern "dir\mask"
// (contract: FilesApi.h).
//
// The directory is streamed with getdents64 from one open description, in large buffers and in
// constant memory. Entries that are neither added nor removed during the search are then each
// given exactly once: POSIX promises it for readdir, and ext4, xfs, btrfs and tmpfs keep it while
// every entry is moved out (see bench/listing).
//
// An entry's name is in the Windows view of Names.h. Sizes and times are left zero: they would
// cost a stat per entry, for fields nobody here reads. A name longer than MAX_PATH - 1 UTF-16
// units cannot be reported and is passed over (a Linux name has at most 255 bytes, and no byte
// maps to more than one unit).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/linux/core/Descriptor.h"
#include "platform/linux/core/Errors.h"
#include "platform/linux/core/Interrupted.h"
#include "platform/linux/core/KernelObject.h"
#include "platform/linux/files/FilesApi.h"
#include "platform/linux/text/Names.h"
#include "platform/linux/text/WildcardMatch.h"

namespace {

constexpr size_t kBufferSize = 64 * 1024;

struct LinuxDirectoryEntry {  // the record getdents64 fills
    uint64_t inode;
    int64_t nextOffset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

struct Search : KernelObjectOfKind<KernelObjectKind::Search> {
    Descriptor directory;
    Text16 mask;
    int dotsToGive = 0;  // "." and ".." come first, whatever order the directory has
    std::unique_ptr<char[]> buffer{new char[kBufferSize]};
    size_t filled = 0;
    size_t next = 0;

    bool ClosesWithCloseHandle() const override { return false; }
};

bool IsSeparator(WCHAR c) { return c == u'\\' || c == u'/'; }

// The entry's type as the directory records it; file systems that record none are asked.
unsigned char TypeOf(const Search& search, const LinuxDirectoryEntry& entry)
{
    if (entry.type != DT_UNKNOWN) return entry.type;
    struct stat status;
    if (fstatat(search.directory.get(), entry.name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_REG;  // gone meanwhile: whatever it was, it is no directory to skip
    if (S_ISDIR(status.st_mode)) return DT_DIR;
    return S_ISLNK(status.st_mode) ? DT_LNK : DT_REG;
}

DWORD AttributesOf(const Search& search, const LinuxDirectoryEntry& entry)
{
    switch (TypeOf(search, entry)) {
    case DT_DIR: return FILE_ATTRIBUTE_DIRECTORY;
    case DT_LNK: {
        struct stat target;
        const bool toDirectory = fstatat(search.directory.get(), entry.name, &target, 0) == 0 &&
                                 S_ISDIR(target.st_mode);
        return FILE_ATTRIBUTE_REPARSE_POINT | (toDirectory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE);
    }
    default: return FILE_ATTRIBUTE_ARCHIVE;
    }
}

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// The fields before the name and the short name are zero but the attributes; the name is
// written with its terminator (the units past it are left as they were).
void Fill(WIN32_FIND_DATAW& data, const char16_t* name, size_t length, DWORD attributes)
{
    std::memset(&data, 0, offsetof(WIN32_FIND_DATAW, cFileName));
    std::memset(data.cAlternateFileName, 0, sizeof data.cAlternateFileName);
    data.dwFileAttributes = attributes;
    std::memcpy(data.cFileName, name, length * sizeof *name);
    data.cFileName[length] = 0;
}

// The mask of a whole listing, which every name matches: no need to match each.
bool MatchesEverything(const Text16& mask) { return mask.size() == 1 && mask[0] == u'*'; }

// Fills data from the next entry that matches; FALSE with 18 at the end of the directory.
BOOL NextMatch(Search& search, WIN32_FIND_DATAW& data)
{
    while (search.dotsToGive > 0) {
        const Text16 dots = search.dotsToGive-- == 2 ? u"." : u"..";
        if (!MatchesWildcards(search.mask, dots)) continue;
        Fill(data, dots.c_str(), dots.size(), FILE_ATTRIBUTE_DIRECTORY);
        return TRUE;
    }
    for (;;) {
        if (search.next >= search.filled) {
            const ssize_t n = RetryInterrupted([&] {
                return getdents64(search.directory.get(), search.buffer.get(), kBufferSize);
            });
            if (n < 0) return FailWithErrno();
            if (n == 0) return FailWith(ERROR_NO_MORE_FILES);
            search.filled = static_cast<size_t>(n);
            search.next = 0;
        }
        const auto& entry =
            *reinterpret_cast<const LinuxDirectoryEntry*>(search.buffer.get() + search.next);
        search.next += entry.length;

        if (IsDotOrDotDot(entry.name)) continue;
        const size_t bytes = std::strlen(entry.name);
        if (bytes >= MAX_PATH) continue;  // units can be no more than bytes
        char16_t name[MAX_PATH];
        const size_t units = WindowsNameInto(entry.name, bytes, name);
        if (!MatchesEverything(search.mask) &&
            !MatchesWildcards(search.mask.c_str(), search.mask.size(), name, units))
            continue;

        Fill(data, name, units, AttributesOf(search, entry));
        return TRUE;
    }
}

// A root lists no "." or "..": there the two are the same directory.
bool IsRootDirectory(int directory)
{
    struct stat self, parent;
    return fstat(directory, &self) == 0 && fstatat(directory, "..", &parent, 0) == 0 &&
           self.st_dev == parent.st_dev && self.st_ino == parent.st_ino;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data)
{
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const Text16 text(pattern);
    size_t maskStart = text.size();
    while (maskStart > 0 && !IsSeparator(text[maskStart - 1])) --maskStart;
    if (maskStart == text.size()) {
        SetLastError(ERROR_FILE_NOT_FOUND);  // "dir\" names no entry
        return INVALID_HANDLE_VALUE;
    }
    const Text8 directory =
        maskStart == 0 ? Text8(".") : LinuxPathOf(text.c_str(), static_cast<int>(maskStart));

    std::unique_ptr<Search> search(new Search);
    search->directory.reset(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!search->directory) {
        SetLastError(Win32ErrorOf(errno, directory, PathRole::Directory));
        return INVALID_HANDLE_VALUE;
    }
    search->mask = text.substr(maskStart);
    search->dotsToGive = IsRootDirectory(search->directory.get()) ? 0 : 2;

    if (!NextMatch(*search, *data)) {
        if (GetLastError() == ERROR_NO_MORE_FILES) SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return HandleOf(search.release());
}

BOOL FindNextFileW(HANDLE handle, LPWIN32_FIND_DATAW data)
{
    Search* search = KernelObjectAs<Search>(handle);
    if (!search) return FailWith(ERROR_INVALID_HANDLE);
    if (!data) return FailWith(ERROR_INVALID_PARAMETER);
    return NextMatch(*search, *data);
}

BOOL FindClose(HANDLE handle)
{
    Search* search = KernelObjectAs<Search>(handle);
    if (!search) return FailWith(ERROR_INVALID_HANDLE);
    delete search;
    return TRUE;
}
