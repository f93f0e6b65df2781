// The form Windows' file calls take at any length: the path itself below MAX_PATH units, its full
// path in the extended form from there on (`\\?\UNC\` for a server's share), an extended or
// device path as it is.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "platform/services/LongPath.h"

namespace {

CString Repeat(WCHAR ch, int count)
{
    CString text;
    while (text.GetLength() < count)
        text += ch;
    return text;
}

CString CurrentDirectory()
{
    CString directory;
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    GetCurrentDirectoryW(size, directory.GetBuffer(static_cast<int>(size)));
    directory.ReleaseBuffer();
    if (directory.GetAt(directory.GetLength() - 1) != '\\') directory += TEXT("\\");
    return directory;
}

TEST(LongPath, IsThePathBelowMaxPathAndItsExtendedFullPathFromThereOn)
{
    const CString d = Repeat('d', 200);
    const CString e = Repeat('e', 100);
    const struct {
        const char* row;
        CString path;
        CString expected;
    } cases[] = {
        {"short", TEXT("C:\\a\\b.txt"), TEXT("C:\\a\\b.txt")},
        {"MAX_PATH - 1 units", TEXT("C:\\") + Repeat('d', 256), TEXT("C:\\") + Repeat('d', 256)},
        {"MAX_PATH units", TEXT("C:\\") + Repeat('d', 257), TEXT("\\\\?\\C:\\") + Repeat('d', 257)},
        {"a server's share", TEXT("\\\\server\\share\\") + d + TEXT("\\") + e,
         TEXT("\\\\?\\UNC\\server\\share\\") + d + TEXT("\\") + e},
        {"slashes and dots resolved", TEXT("C:\\") + d + TEXT("/x\\..\\.\\") + e,
         TEXT("\\\\?\\C:\\") + d + TEXT("\\") + e},
        {"a trailing backslash kept", TEXT("C:\\") + d + TEXT("\\") + e + TEXT("\\"),
         TEXT("\\\\?\\C:\\") + d + TEXT("\\") + e + TEXT("\\")},
        {"relative", d + TEXT("\\") + e, TEXT("\\\\?\\") + CurrentDirectory() + d + TEXT("\\") + e},
        {"extended already", TEXT("\\\\?\\C:\\") + d + TEXT("\\") + e,
         TEXT("\\\\?\\C:\\") + d + TEXT("\\") + e},
        {"a device", TEXT("\\\\.\\pipe\\") + d + e, TEXT("\\\\.\\pipe\\") + d + e},
    };
    for (const auto& c : cases) {
        const CLongPath longPath(c.path);
        EXPECT_EQ(CString(longPath), c.expected) << c.row;
        // What needs no other form is passed on as it is, without a copy.
        if (c.expected == c.path) {
            EXPECT_EQ(static_cast<LPCWSTR>(longPath), c.path.GetString()) << c.row;
        }
    }
}

}  // namespace
