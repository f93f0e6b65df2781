/*
 * Copies a program file, failing if the target already exists.
 */
#include "TestFiles.h"

bool CopyProgram(const CString& from, const CString& to) { return CopyFileW(from, to, TRUE) != 0; }

bool NamesHoldAnyBytes() { return false; }
