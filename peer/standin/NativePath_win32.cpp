/*
 * Measures the UTF-8 form of a path, then fills a string of that size.
 */
#include "NativePath.h"

std::string NativePathOf(const CString& path)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
    // The terminator is counted: 1 is an empty path.
    if (size <= 1) return std::string();
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path, -1, &bytes[0], size, nullptr, nullptr);
    bytes.resize(static_cast<size_t>(size - 1));
    return bytes;
}
