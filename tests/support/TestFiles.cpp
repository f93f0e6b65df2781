/*
 * Wraps the system's file calls for tests and converts wide text to bytes. Paths may come with or
 * without a trailing backslash: it is cut off where a directory itself is meant and added where
 * its contents are listed. Failures come back as false or an empty result, except in TempDir,
 * which aborts because no test can go on without its directory. TempDir hands its tree to
 * RemoveTree at the end.
 */
#include "TestFiles.h"

#include <cstdio>
#include <cstdlib>

namespace {


CString WithoutTrailingBackslash(const CString& path)
{
    const int length = path.GetLength();
    // A lone backslash is kept, since cutting it would turn the root into an empty path.
    return (length > 1 && path.GetAt(length - 1) == '\\') ? path.Left(length - 1) : path;
}

}  // namespace

TempDir::TempDir()
{
    // Shared by all objects of the process, so that two of them alive together get different
    // names.
    static unsigned serial = 0;
    const CString root = TempRoot();
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        CString name;
        name.Format(TEXT("norbe-test-%u-%u-%u"), static_cast<unsigned>(GetCurrentProcessId()),
                    serial++, attempt);
        // The call fails when the name exists, so success means the directory is new and ours.
        // Process 4711 tries norbe-test-4711-0-0 first, then norbe-test-4711-1-1.
        if (CreateDirectoryW(root + name, nullptr)) {
            m_path = root + name + TEXT("\\");
            return;
        }
    }
    // Without its directory every path of the test would be a bare name in the current one.
    std::fprintf(stderr, "cannot make a temporary directory under %s\n", Narrow(root).c_str());
    std::abort();
}

TempDir::~TempDir()
{
    if (!m_path.IsEmpty()) RemoveTree(m_path);
}

bool WriteBytes(const CString& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Empty content needs no write, as CREATE_ALWAYS has already emptied the file. Otherwise a
    // short write counts as failure.
    const bool ok = bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()),
                                                &written, nullptr) &&
                                      written == bytes.size());
    CloseHandle(file);
    return ok;
}

std::string ReadBytes(const CString& path)
{
    std::string bytes;
    // Sharing writes lets the file be read while another handle still has it open for writing.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

bool Exists(const CString& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectory(const CString& path)
{
    const DWORD attributes = GetFileAttributesW(WithoutTrailingBackslash(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeDirectory(const CString& path)
{
    return CreateDirectoryW(WithoutTrailingBackslash(path), nullptr) != FALSE;
}

std::vector<CString> ListNames(const CString& directory)
{
    std::vector<CString> names;
    CString base = directory;
    if (base.IsEmpty() || base.GetAt(base.GetLength() - 1) != '\\') base += TEXT("\\");
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(base + TEXT("*"), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const CString name(entry.cFileName);
        if (name != CString(TEXT(".")) && name != CString(TEXT(".."))) names.push_back(name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

// Removes a directory with everything in it. A link to a directory is removed itself, never
// followed: its target may be anywhere.
void RemoveTree(const CString& path)
{
    // An empty path would become a backslash below, and the root would be cleared.
    if (path.IsEmpty()) return;
    CString base = path;
    if (base.GetAt(base.GetLength() - 1) != '\\') base += TEXT("\\");
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(base + TEXT("*"), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const CString name(entry.cFileName);
            // Following these two would lead back into this directory or up into its parent.
            if (name == CString(TEXT(".")) || name == CString(TEXT(".."))) continue;
            const CString child = base + name;
            const DWORD attributes = entry.dwFileAttributes;
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                // The attributes are reset only after a first delete has failed, and then the
                // delete is tried once more.
                if (!DeleteFileW(child) && SetFileAttributesW(child, FILE_ATTRIBUTE_NORMAL))
                    DeleteFileW(child);  // it was read-only
            }
            else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                RemoveDirectoryW(child);
            else
                RemoveTree(child);
        } while (FindNextFileW(search, &entry));
        // Closed before the directory is removed, because on Windows an open search can keep it
        // from going.
        FindClose(search);
    }
    RemoveDirectoryW(WithoutTrailingBackslash(base));
}

std::string InCodePage(UINT codePage, LPCWSTR text)
{
    std::string bytes;
    const int size = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminator, so 1 is an empty text and 0 a failed conversion; both give
    // an empty string.
    if (size <= 1) return bytes;
    bytes.resize(static_cast<size_t>(size));
    WideCharToMultiByte(codePage, 0, text, -1, &bytes[0], size, nullptr, nullptr);
    // Cuts off the terminator that the call wrote: "abc" needs size 4 and ends with length 3.
    bytes.resize(static_cast<size_t>(size - 1));
    return bytes;
}

std::string Narrow(LPCWSTR text) { return InCodePage(CP_UTF8, text); }
std::string Ansi(LPCWSTR text) { return InCodePage(CP_ACP, text); }

void PrintTo(const CString& text, std::ostream* out) { *out << '"' << Narrow(text) << '"'; }

::testing::AssertionResult CodePageIsAsConfigured()
{
    const char* expected = std::getenv("NORBE_EXPECT_ACP");
    // Without the variable, whatever code page is active passes.
    if (!expected) return ::testing::AssertionSuccess();
    if (std::strtoul(expected, nullptr, 10) == GetACP()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the ANSI code page is " << GetACP() << ", not "
                                         << expected << ": is the locale installed?";
}
