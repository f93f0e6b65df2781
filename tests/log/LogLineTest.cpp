#include <gtest/gtest.h>

#include "TestFiles.h"
#include "log/LogLines.h"

namespace {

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
    const std::tm early = At(2009, 3, 5, 4, 5, 9);
    const std::tm late = At(12345, 12, 31, 23, 59, 59);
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
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.row;
    EXPECT_EQ(cases[0].text.GetLength(), 44);
}

}  // namespace
