#include "log/LogLines.h"

#include "AfxTime.h"

namespace {

const WCHAR kDeletionLine[] = TEXT("%.2d.%.2d.%d/%.2d:%.2d:%.2d : Удаление '%s'");
const WCHAR kDeletionErrorLine[] = TEXT("%.2d.%.2d.%d/%.2d:%.2d:%.2d : Ошибка удаления %d");
const WCHAR kMoveLine[] = TEXT("%.2d.%.2d.%d/%.2d:%.2d:%.2d : Перемещение файла '%s'");
const WCHAR kMoveErrorLine[] = TEXT("%.2d.%.2d.%d/%.2d:%.2d:%.2d : Ошибка перемещения %d");
// Without it a main program that cannot be started would leave no trace of why the install
// stopped starting.
const WCHAR kRelaunchErrorLine[] = TEXT("%.2d.%.2d.%d/%.2d:%.2d:%.2d : Ошибка запуска %d");

// The broken-down month counts from 0 and the year from 1900.
template <class Argument>
CString FormLine(LPCWSTR format, const std::tm& when, Argument argument)
{
    CString line;
    line.Format(format, when.tm_mday, when.tm_mon + 1, when.tm_year + 1900, when.tm_hour,
                when.tm_min, when.tm_sec, argument);
    return line;
}

// One reading of the clock per line, so an error line may carry a later second than its
// predecessor.
std::tm Now()
{
    std::tm now = {};
    CTime::GetCurrentTime().GetLocalTm(&now);
    return now;
}

}  // namespace

CString FormDeletionLine(const std::tm& when, LPCWSTR fileName)
{
    return FormLine(kDeletionLine, when, fileName);
}

CString FormDeletionErrorLine(const std::tm& when, DWORD errorCode)
{
    return FormLine(kDeletionErrorLine, when, static_cast<int>(errorCode));
}

CString FormMoveLine(const std::tm& when, LPCWSTR fileName)
{
    return FormLine(kMoveLine, when, fileName);
}

CString FormMoveErrorLine(const std::tm& when, DWORD errorCode)
{
    return FormLine(kMoveErrorLine, when, static_cast<int>(errorCode));
}

CString FormRelaunchErrorLine(const std::tm& when, DWORD errorCode)
{
    return FormLine(kRelaunchErrorLine, when, static_cast<int>(errorCode));
}

void LogDeletion(CLogFile& log, LPCWSTR fileName)
{
    log.WriteLine(FormDeletionLine(Now(), fileName));
}
void LogDeletionError(CLogFile& log, DWORD errorCode)
{
    log.WriteLine(FormDeletionErrorLine(Now(), errorCode));
}
void LogMove(CLogFile& log, LPCWSTR fileName) { log.WriteLine(FormMoveLine(Now(), fileName)); }
void LogMoveError(CLogFile& log, DWORD errorCode)
{
    log.WriteLine(FormMoveErrorLine(Now(), errorCode));
}
void LogRelaunchError(CLogFile& log, DWORD errorCode)
{
    log.WriteLine(FormRelaunchErrorLine(Now(), errorCode));
}
