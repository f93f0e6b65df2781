#include "log/LogLines.h"

#include "platform/classlib/AfxTime.h"

namespace {

// What follows the time stamp; a name line closes its name with a quote.
constexpr WCHAR kDeletion[] = TEXT(" : Удаление '");
constexpr WCHAR kDeletionError[] = TEXT(" : Ошибка удаления ");
constexpr WCHAR kMove[] = TEXT(" : Перемещение файла '");
constexpr WCHAR kMoveError[] = TEXT(" : Ошибка перемещения ");
// Without it a main program that cannot be started would leave no trace of why the install
// stopped starting.
constexpr WCHAR kRelaunchError[] = TEXT(" : Ошибка запуска ");
// A new main program that ended without confirming its update, with its exit code (a crash's
// code, an exception's on Windows, as the system reports it), and the old files it brought back.
constexpr WCHAR kRollback[] = TEXT(" : Откат обновления, код завершения ");
constexpr WCHAR kRestore[] = TEXT(" : Восстановление файла '");
constexpr WCHAR kRestoreError[] = TEXT(" : Ошибка восстановления ");

// The most units of a number in signed decimal (-2147483648), and of a time stamp of such.
constexpr int kNumberUnits = 11;
constexpr int kStampUnits = 6 * kNumberUnits + 5;

// Puts a line together, left to right, in room that the caller has made for it: each piece
// written once, where printf-style formatting would parse the format and copy the text again.
class CLineWriter {
public:
    explicit CLineWriter(LPWSTR room) : m_next(room), m_start(room) {}

    // A number in signed decimal, with at least minimumDigits digits ("%.2d").
    void Number(int value, int minimumDigits = 1)
    {
        // Every field of a time but the year: one or two digits.
        if (value >= 0 && value < 100 && minimumDigits <= 2) {
            if (value >= 10 || minimumDigits == 2)
                *m_next++ = static_cast<WCHAR>(u'0' + value / 10);
            *m_next++ = static_cast<WCHAR>(u'0' + value % 10);
            return;
        }
        const unsigned bits = static_cast<unsigned>(value);
        unsigned magnitude = value < 0 ? 0u - bits : bits;
        WCHAR digits[kNumberUnits];
        int count = 0;
        do {
            digits[count++] = static_cast<WCHAR>(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        while (count < minimumDigits)
            digits[count++] = u'0';
        if (value < 0) *m_next++ = u'-';
        while (count > 0)
            *m_next++ = digits[--count];
    }
    void Unit(WCHAR unit) { *m_next++ = unit; }
    void Text(LPCWSTR text)
    {
        while (*text)
            *m_next++ = *text++;
    }
    void Text(LPCWSTR text, int length)
    {
        for (int i = 0; i < length; ++i)
            m_next[i] = text[i];
        m_next += length;
    }
    // The local time as day.month.year/hour:minute:second; the broken-down month counts from 0
    // and the year from 1900.
    void Stamp(const std::tm& when)
    {
        Number(when.tm_mday, 2);
        Unit(u'.');
        Number(when.tm_mon + 1, 2);
        Unit(u'.');
        Number(when.tm_year + 1900);
        Unit(u'/');
        Number(when.tm_hour, 2);
        Unit(u':');
        Number(when.tm_min, 2);
        Unit(u':');
        Number(when.tm_sec, 2);
    }
    int Length() const { return static_cast<int>(m_next - m_start); }

private:
    LPWSTR m_next;
    LPWSTR m_start;
};

constexpr int LengthOf(const WCHAR* text)
{
    int length = 0;
    while (text[length])
        ++length;
    return length;
}

// The room a line needs: the stamp, the text after it and the argument with its quote.
int RoomFor(LPCWSTR action, int argumentUnits)
{
    return kStampUnits + LengthOf(action) + argumentUnits + 1;
}

void WriteNameLine(CLineWriter& line, const std::tm& when, LPCWSTR action, LPCWSTR name,
                   int nameLength)
{
    line.Stamp(when);
    line.Text(action);
    line.Text(name, nameLength);
    line.Unit(u'\'');
}

void WriteCodeLine(CLineWriter& line, const std::tm& when, LPCWSTR action, DWORD errorCode)
{
    line.Stamp(when);
    line.Text(action);
    line.Number(static_cast<int>(errorCode));
}

CString FormNameLine(const std::tm& when, LPCWSTR action, LPCWSTR name)
{
    const int nameLength = WideLength(name);
    CString text;
    const LPWSTR room = text.GetBuffer(RoomFor(action, nameLength));
    if (!room) return text;
    CLineWriter line(room);
    WriteNameLine(line, when, action, name, nameLength);
    text.ReleaseBuffer(line.Length());
    return text;
}

CString FormCodeLine(const std::tm& when, LPCWSTR action, DWORD errorCode)
{
    CString text;
    const LPWSTR room = text.GetBuffer(RoomFor(action, kNumberUnits));
    if (!room) return text;
    CLineWriter line(room);
    WriteCodeLine(line, when, action, errorCode);
    text.ReleaseBuffer(line.Length());
    return text;
}

// One reading of the clock per line, so an error line may carry a later second than its
// predecessor. A second's local time is worked out once: the lines of a run come many to a
// second, and the same second is the same local time.
time_t g_lastSecond = -1;
std::tm g_lastLocalTime = {};

std::tm Now()
{
    const CTime now = CTime::GetCurrentTime();
    if (now.GetTime() != g_lastSecond) {
        std::tm local = {};
        now.GetLocalTm(&local);
        g_lastLocalTime = local;
        g_lastSecond = now.GetTime();
    }
    return g_lastLocalTime;
}

// A line of a file name is written from the stack whenever the name is of a listing's length.
constexpr int kLineOnStack = 400;

void LogNameLine(CLogFile& log, LPCWSTR action, LPCWSTR name)
{
    const int nameLength = WideLength(name);
    if (RoomFor(action, nameLength) > kLineOnStack) {
        log.WriteLine(FormNameLine(Now(), action, name));
        return;
    }
    WCHAR room[kLineOnStack];
    CLineWriter line(room);
    WriteNameLine(line, Now(), action, name, nameLength);
    log.WriteLine(room, line.Length());
}

void LogCodeLine(CLogFile& log, LPCWSTR action, DWORD errorCode)
{
    WCHAR room[kStampUnits + 48 + kNumberUnits];
    static_assert(LengthOf(kMoveError) < 32 && LengthOf(kDeletionError) < 32 &&
                      LengthOf(kRelaunchError) < 32 && LengthOf(kRollback) < 48 &&
                      LengthOf(kRestoreError) < 32,
                  "an error line's text fits its room");
    CLineWriter line(room);
    WriteCodeLine(line, Now(), action, errorCode);
    log.WriteLine(room, line.Length());
}

}  // namespace

CString FormDeletionLine(const std::tm& when, LPCWSTR fileName)
{
    return FormNameLine(when, kDeletion, fileName);
}

CString FormDeletionErrorLine(const std::tm& when, DWORD errorCode)
{
    return FormCodeLine(when, kDeletionError, errorCode);
}

CString FormMoveLine(const std::tm& when, LPCWSTR fileName)
{
    return FormNameLine(when, kMove, fileName);
}

CString FormMoveErrorLine(const std::tm& when, DWORD errorCode)
{
    return FormCodeLine(when, kMoveError, errorCode);
}

CString FormRelaunchErrorLine(const std::tm& when, DWORD errorCode)
{
    return FormCodeLine(when, kRelaunchError, errorCode);
}

void LogDeletion(CLogFile& log, LPCWSTR fileName) { LogNameLine(log, kDeletion, fileName); }
void LogDeletionError(CLogFile& log, DWORD errorCode)
{
    LogCodeLine(log, kDeletionError, errorCode);
}
void LogMove(CLogFile& log, LPCWSTR fileName) { LogNameLine(log, kMove, fileName); }
void LogMoveError(CLogFile& log, DWORD errorCode) { LogCodeLine(log, kMoveError, errorCode); }
void LogRelaunchError(CLogFile& log, DWORD errorCode)
{
    LogCodeLine(log, kRelaunchError, errorCode);
}

CString FormRollbackLine(const std::tm& when, DWORD exitCode)
{
    return FormCodeLine(when, kRollback, exitCode);
}

CString FormRestoreLine(const std::tm& when, LPCWSTR fileName)
{
    return FormNameLine(when, kRestore, fileName);
}

CString FormRestoreErrorLine(const std::tm& when, DWORD errorCode)
{
    return FormCodeLine(when, kRestoreError, errorCode);
}

void LogRollback(CLogFile& log, DWORD exitCode) { LogCodeLine(log, kRollback, exitCode); }
void LogRestore(CLogFile& log, LPCWSTR fileName) { LogNameLine(log, kRestore, fileName); }
void LogRestoreError(CLogFile& log, DWORD errorCode) { LogCodeLine(log, kRestoreError, errorCode); }
