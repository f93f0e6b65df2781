// The lines of the update log, each stamped with the local time at which it is formed: the old
// program's deletion and the moves with their failures, and a failed start of the main program.
#pragma once

#include <ctime>

#include "log/LogFile.h"

void LogDeletion(CLogFile& log, LPCWSTR fileName);
void LogDeletionError(CLogFile& log, DWORD errorCode);
void LogMove(CLogFile& log, LPCWSTR fileName);
void LogMoveError(CLogFile& log, DWORD errorCode);
void LogRelaunchError(CLogFile& log, DWORD errorCode);
// An update undone: the new main program's exit code, then each old file that came back.
void LogRollback(CLogFile& log, DWORD exitCode);
void LogRestore(CLogFile& log, LPCWSTR fileName);
void LogRestoreError(CLogFile& log, DWORD errorCode);

// The text of a line: the six time fields of one clock reading (day, month, full year, hour,
// minute, second), then the line's own argument: a file name, or an error code in signed decimal.
CString FormDeletionLine(const std::tm& when, LPCWSTR fileName);
CString FormDeletionErrorLine(const std::tm& when, DWORD errorCode);
CString FormMoveLine(const std::tm& when, LPCWSTR fileName);
CString FormMoveErrorLine(const std::tm& when, DWORD errorCode);
CString FormRelaunchErrorLine(const std::tm& when, DWORD errorCode);
CString FormRollbackLine(const std::tm& when, DWORD exitCode);
CString FormRestoreLine(const std::tm& when, LPCWSTR fileName);
CString FormRestoreErrorLine(const std::tm& when, DWORD errorCode);
