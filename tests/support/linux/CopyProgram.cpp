/*
 * Copies a program's bytes, then sets mode 0755 so the copy can be started.
 */
#include <sys/stat.h>

#include "TestFiles.h"
#include "platform/linux/text/Names.h"

bool CopyProgram(const CString& from, const CString& to)
{
    return WriteBytes(to, ReadBytes(from)) && chmod(LinuxPathOf(to).c_str(), 0755) == 0;
}

bool NamesHoldAnyBytes() { return true; }
