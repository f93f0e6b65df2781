// Paths of any length the system takes. Windows takes a path of MAX_PATH units or more only in
// its extended form, `\\?\C:\...` or `\\?\UNC\server\share\...`, which it passes on as it is:
// absolute, backslashes only, no "." or ".." (up to kLongestPath units with the terminator).
// Linux takes any path below PATH_MAX bytes as it is.
//
// Each file call of the updater gets its path through CLongPath; the updater's own file services
// (Durability.h, ReplacingMove.h, FileIdentity.h, MomentaryFailure.h, DirectoryLock.h,
// StarterProcess.h) do so inside, so their callers pass the plain path. The extended form is for
// the system alone: the log and the command lines keep the plain names and paths.
#pragma once

#include "platform/classlib/AfxString.h"

// The most units a Windows path has, its terminating zero included.
constexpr DWORD kLongestPath = 32767;

// A path as the file calls take it, made for the calls at hand: CreateFileW(CLongPath(path),
// ...). It points into the text it was made of, which must outlive it, so that a path shorter
// than MAX_PATH units (every path on Linux) costs no memory and no copy.
//
// Windows: the path itself when shorter than MAX_PATH units or already in the extended (or the
// device, `\\.\`) form; else its full path (GetFullPathNameW: relative parts resolved, `/` made
// `\`) in the extended form. When even the full path cannot be had, the path itself, so that the
// call fails as it would have. Linux: the path itself.
class CLongPath {
public:
    explicit CLongPath(LPCWSTR path);
    CLongPath(const CLongPath&) = delete;
    CLongPath& operator=(const CLongPath&) = delete;

    operator LPCWSTR() const  // NOLINT: passed straight to system calls
    {
        return m_extended.IsEmpty() ? m_path : m_extended.GetString();
    }

private:
    LPCWSTR m_path;
    CString m_extended;  // empty unless the path needs the extended form
};
