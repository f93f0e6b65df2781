/*
 * Checks the log's wording in two steps. The first test compares the Form functions with lines
 * written out in full, for chosen times, names and codes. The second calls the Log functions on a
 * real file and compares its bytes with the converted text of the matching Form function, so it
 * leans on the first for the wording itself. Both run through tables whose row name appears in a
 * failure.
 */
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "log/LogFile.h"
#include "log/LogLines.h"
#include "platform/classlib/AfxTime.h"

namespace {

// Takes calendar values and stores them as tm counts them, years from 1900 and months from 0: 2009
// and 3 become 109 and 2. Nothing is normalized, so a month of 0 is kept as -1 and reaches the
// formatting as it is.
std::tm At(int year, int month, int day, int hour, int minute, int second)
{
    std::tm when = {};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    return when;
}

TEST(LogLines, FourFormatsWithTheirTimestamp)
{
    // One-digit fields show the padding with zeros; the year of the next time shows that more than
    // four digits are kept.
    const std::tm early = At(2009, 3, 5, 4, 5, 9);
    const std::tm late = At(12345, 12, 31, 23, 59, 59);
    // Codes are unsigned but are expected as signed decimals: 0xFFFFFFFF reads -1 and 0x80000000
    // reads -2147483648. Fields out of range must be printed, not corrected: month 0 gives 00,
    // hour -1 gives -01 and day 100 keeps its three digits.
    struct {
        const char* row;
        CString text;
        LPCWSTR expected;
    } const cases[] = {
        {"deletion", FormDeletionLine(early, TEXT("Telmaro.exe")),
         TEXT("05.03.2009/04:05:09 : Удаление 'Telmaro.exe'")},
        {"deletion error", FormDeletionErrorLine(late, 2),
         TEXT("31.12.12345/23:59:59 : Ошибка удаления 2")},
        {"move of a name with blanks", FormMoveLine(early, TEXT("new data.bin")),
         TEXT("05.03.2009/04:05:09 : Перемещение файла 'new data.bin'")},
        {"move error, code as signed decimal", FormMoveErrorLine(early, 0xFFFFFFFFu),
         TEXT("05.03.2009/04:05:09 : Ошибка перемещения -1")},
        {"year without leading zeros", FormDeletionLine(At(999, 1, 1, 0, 0, 0), TEXT("x")),
         TEXT("01.01.999/00:00:00 : Удаление 'x'")},
        {"fields past two digits and below zero",
         FormRelaunchErrorLine(At(-5, 0, 100, -1, 7, 60), 0x80000000u),
         TEXT("100.00.-5/-01:07:60 : Ошибка запуска -2147483648")},
        {"code 0", FormDeletionErrorLine(early, 0),
         TEXT("05.03.2009/04:05:09 : Ошибка удаления 0")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.row;
    // Counted in characters, not bytes: 22 of timestamp, 9 of the word and its blank, 13 of the
    // quoted name.
    EXPECT_EQ(cases[0].text.GetLength(), 44);
}

// What each Log call writes is the converted text of its Form function at the moment of the call,
// CR LF after it: for a name of a listing's length and for one past any line kept on the stack.
TEST(LogLines, EachLineIsWrittenAsItsFormReadsAtTheTimeOfTheCall)
{
    TempDir dir;
    const CString path = dir / TEXT("update_telmaro.log");
    // Letters of one and two bytes in UTF-8 take turns, so there the 600 characters become 900
    // bytes. The table below keeps a pointer into this string, which must therefore not change
    // after the loop.
    CString longName;
    for (int i = 0; i < 600; ++i)
        longName += static_cast<WCHAR>(i % 2 ? u'ж' : u'a');
    // The lambdas capture nothing and so convert to plain function pointers; they give functions
    // with different parameters one signature. A row whose line has no name passes null, one
    // without a code passes 0.
    struct {
        const char* row;
        void (*log)(CLogFile&, LPCWSTR, DWORD);
        CString (*form)(const std::tm&, LPCWSTR, DWORD);
        LPCWSTR name;
        DWORD code;
    } const cases[] = {
        {"move", [](CLogFile& log, LPCWSTR name, DWORD) { LogMove(log, name); },
         [](const std::tm& when, LPCWSTR name, DWORD) { return FormMoveLine(when, name); },
         TEXT("data.bin"), 0},
        {"move of a long name", [](CLogFile& log, LPCWSTR name, DWORD) { LogMove(log, name); },
         [](const std::tm& when, LPCWSTR name, DWORD) { return FormMoveLine(when, name); },
         longName, 0},
        {"deletion", [](CLogFile& log, LPCWSTR name, DWORD) { LogDeletion(log, name); },
         [](const std::tm& when, LPCWSTR name, DWORD) { return FormDeletionLine(when, name); },
         TEXT("Telmaro.exe"), 0},
        {"move error", [](CLogFile& log, LPCWSTR, DWORD code) { LogMoveError(log, code); },
         [](const std::tm& when, LPCWSTR, DWORD code) { return FormMoveErrorLine(when, code); },
         nullptr, 0xFFFFFFFFu},
        {"deletion error", [](CLogFile& log, LPCWSTR, DWORD code) { LogDeletionError(log, code); },
         [](const std::tm& when, LPCWSTR, DWORD code) { return FormDeletionErrorLine(when, code); },
         nullptr, 32},
        {"relaunch error", [](CLogFile& log, LPCWSTR, DWORD code) { LogRelaunchError(log, code); },
         [](const std::tm& when, LPCWSTR, DWORD code) { return FormRelaunchErrorLine(when, code); },
         nullptr, 2},
    };
    for (const auto& c : cases) {
        CLogFile log;
        // Opened without modeNoTruncate, the file is emptied for each row, so the bytes read later
        // are those of one call.
        ASSERT_TRUE(log.Open(path, CFile::modeCreate | CFile::modeWrite)) << c.row;
        // The clock may pass a second's end during the call, or several on a loaded machine:
        // any second from before the call to after it will do.
        const time_t before = CTime::GetCurrentTime().GetTime();
        c.log(log, c.name, c.code);
        const time_t after = CTime::GetCurrentTime().GetTime();
        log.Close();
        const std::string written = ReadBytes(path);
        // The conversion appends CR LF itself, so none is added here.
        const auto bytesOf = [](const CString& text) {
            const CAnsiText line = ConvertLineToAnsi(text);
            return std::string(line.Bytes(), static_cast<size_t>(line.Count()));
        };
        std::string expected;
        // Forms the line for each second in question until one equals the bytes written. With
        // before at 100 and after at 102, up to three are tried; if none fits, the last one formed
        // is shown in the failure.
        for (time_t moment = before; moment <= after && expected != written; ++moment) {
            std::tm when = {};
            CTime(moment).GetLocalTm(&when);
            expected = bytesOf(c.form(when, c.name, c.code));
        }
        EXPECT_EQ(written, expected) << c.row;
    }
}

}  // namespace
