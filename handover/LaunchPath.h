// How a program's path heads a command line, for both sides of the hand-over.
#pragma once

#include "platform/classlib/AfxString.h"

// In double quotes when it holds a blank or a tab, otherwise unchanged; nothing inside it is
// escaped.
inline CString LaunchPathOf(const CString& path)
{
    const bool needsQuotes = path.Find(TEXT(' ')) != -1 || path.Find(TEXT('\t')) != -1;
    return needsQuotes ? TEXT('"') + path + TEXT('"') : path;
}
