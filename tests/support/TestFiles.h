// Files and directories for tests, on the system services the updater itself uses, so the same
// test runs on both builds.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/classlib/AfxString.h"

// A fresh directory, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const CString& Path() const { return m_path; }  // ends with a backslash
    CString operator/(LPCWSTR name) const { return m_path + name; }

private:
    CString m_path;
};

// The directory under which TempDir makes its directories (with a trailing backslash).
CString TempRoot();

bool WriteBytes(const CString& path, const std::string& bytes);
std::string ReadBytes(const CString& path);  // empty when unreadable
bool Exists(const CString& path);
// Whether every byte string is a file name here (Linux), so that any UTF-16 name maps to one.
bool NamesHoldAnyBytes();
// Copies a program so that it can run from its new place.
bool CopyProgram(const CString& from, const CString& to);
bool IsDirectory(const CString& path);
bool MakeDirectory(const CString& path);
void RemoveTree(const CString& path);
// Bare names in a directory, in the listing's order, without "." and "..".
std::vector<CString> ListNames(const CString& directory);

// Whether the ANSI code page is the one the test was started for (NORBE_EXPECT_ACP), so that a
// missing locale fails the test rather than quietly testing another code page.
::testing::AssertionResult CodePageIsAsConfigured();

// A text's bytes in a code page (without a terminator).
std::string InCodePage(UINT codePage, LPCWSTR text);
// Test output of wide text.
std::string Narrow(LPCWSTR text);
// A text as the log holds it: in the ANSI code page.
std::string Ansi(LPCWSTR text);
// So that failed expectations show strings as text.
void PrintTo(const CString& text, std::ostream* out);
