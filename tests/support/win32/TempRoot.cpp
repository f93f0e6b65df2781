/*
 * Gives the system's temporary directory, or the drive root on failure.
 */
#include "TestFiles.h"

CString TempRoot()
{
    WCHAR buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);  // ends with a backslash
    return length ? CString(buffer) : CString(TEXT("C:\\"));
}
