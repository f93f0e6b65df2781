// The log's lines of an undone update, in the style of the others: the time stamp, the text, a
// quoted name or a code in signed decimal.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "log/LogLines.h"

namespace {

TEST(RollbackLogLines, TheUndoIsLoggedWithTheExitCodeAndEachFileThatCameBack)
{
    std::tm when = {};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 21;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 7;
    const struct {
        const char* row;
        CString text;
        LPCWSTR expected;
    } cases[] = {
        {"exit code", FormRollbackLine(when, 3),
         TEXT("21.12.2026/09:05:07 : Откат обновления, код завершения 3")},
        {"an exception's code", FormRollbackLine(when, 0xC0000005u),
         TEXT("21.12.2026/09:05:07 : Откат обновления, код завершения -1073741819")},
        {"restored file", FormRestoreLine(when, TEXT("Telmaro.exe")),
         TEXT("21.12.2026/09:05:07 : Восстановление файла 'Telmaro.exe'")},
        {"restore error", FormRestoreErrorLine(when, 32),
         TEXT("21.12.2026/09:05:07 : Ошибка восстановления 32")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected) << c.row;
}

}  // namespace
