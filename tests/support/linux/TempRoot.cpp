/*
 * Gives TMPDIR, or /tmp when that is unset or empty, ending in a slash before conversion.
 */
#include <cstdlib>

#include "TestFiles.h"
#include "platform/linux/text/Names.h"

CString TempRoot()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string root = (tmp && *tmp) ? tmp : "/tmp";
    if (root.back() != '/') root += '/';
    return CString(WindowsPathOf(root.c_str()).c_str());
}
