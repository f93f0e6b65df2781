#include <gtest/gtest.h>

#include "TestFiles.h"
#include "log/LogFile.h"

namespace {

// The deletion line's message in the ANSI code pages a log is written in.
const char kDeletionLineCp1251[] = "05.03.2009/14:05:09 : \xD3\xE4\xE0\xEB\xE5\xED\xE8\xE5 'Telmaro.exe'\r\n";
const char kDeletionLineUtf8[] =
    "05.03.2009/14:05:09 : \xD0\xA3\xD0\xB4\xD0\xB0\xD0\xBB\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 "
    "'Telmaro.exe'\r\n";
const char kDeletionLineCp1252[] = "05.03.2009/14:05:09 : ???????? 'Telmaro.exe'\r\n";
const WCHAR kDeletionLine[] = TEXT("05.03.2009/14:05:09 : Удаление 'Telmaro.exe'");

std::string ExpectedForThisCodePage()
{
    switch (GetACP()) {
    case 1251: return kDeletionLineCp1251;
    case 1252: return kDeletionLineCp1252;  // no Cyrillic: the default character
    case 65001: return kDeletionLineUtf8;
    default: return std::string();
    }
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CodePageIsAsConfigured());
        ASSERT_FALSE(ExpectedForThisCodePage().empty())
            << "the tests run under a Windows-1251, -1252 or UTF-8 ANSI code page, not " << GetACP();
    }
    TempDir dir;
    CString path = dir / TEXT("update_telmaro.log");
};

TEST_F(LogFileTest, ALineIsItsConvertedBytesAndCrLfWithoutZeroOrMark)
{
    CLogFile log;
    ASSERT_TRUE(log.Open(path, CFile::modeCreate | CFile::modeWrite));
    EXPECT_TRUE(log.WriteLine(kDeletionLine));
    log.Close();
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes, ExpectedForThisCodePage());
    if (GetACP() != 65001) {
        EXPECT_EQ(bytes.size(), 46u);
    }
}

TEST_F(LogFileTest, AnEmptyMessageWritesNothing)
{
    CLogFile log;
    ASSERT_TRUE(log.Open(path, CFile::modeCreate | CFile::modeWrite));
    EXPECT_FALSE(log.WriteLine(CString()));
    log.Close();
    EXPECT_EQ(ReadBytes(path), "");
}

TEST_F(LogFileTest, TruncatingOpenEmptiesAndAppendingOpenKeeps)
{
    ASSERT_TRUE(WriteBytes(path, "earlier run\r\n"));
    {
        CLogFile log;
        ASSERT_TRUE(log.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
        EXPECT_EQ(log.Seek(0, CFile::end), 13);
        log.WriteLine(TEXT("b"));
    }
    EXPECT_EQ(ReadBytes(path), "earlier run\r\nb\r\n");
    {
        CLogFile log;
        ASSERT_TRUE(log.Open(path, CFile::modeCreate | CFile::modeWrite));
        EXPECT_EQ(log.Seek(0, CFile::end), 0);
        log.WriteLine(TEXT("c"));
    }
    EXPECT_EQ(ReadBytes(path), "c\r\n");
}

TEST_F(LogFileTest, AHeldLogIsNeitherOpenedNorEmptied)
{
    ASSERT_TRUE(WriteBytes(path, "kept\r\n"));
    CLogFile holder;
    ASSERT_TRUE(holder.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
    CLogFile truncating;
    EXPECT_FALSE(truncating.Open(path, CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CLogFile appending;
    EXPECT_FALSE(appending.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
    holder.Close();
    EXPECT_EQ(ReadBytes(path), "kept\r\n");
}

// A disk that fills up in the middle of a write: the first room bytes reach the file, then the
// write fails as a full disk's does. Windows cannot be made to fill a disk on demand here; the
// Linux layer's real short write is tested in FullDiskTest.
class FillingDiskLog : public CLogFile {
public:
    UINT room = 0;
    BOOL Write(const void* buffer, UINT count) override
    {
        if (count <= room) {
            room -= count;
            return CLogFile::Write(buffer, count);
        }
        CLogFile::Write(buffer, room);
        room = 0;
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
};

TEST_F(LogFileTest, ALineThatDoesNotFitLeavesNoPartBehind)
{
    for (UINT fits : {0u, 1u, 9u, 10u}) {  // of the 11 bytes of the line that does not fit
        SCOPED_TRACE(::testing::Message() << fits << " bytes of the line fit");
        FillingDiskLog log;
        ASSERT_TRUE(log.Open(path, CFile::modeCreate | CFile::modeWrite));
        log.room = 8 + fits;
        EXPECT_TRUE(log.WriteLine(TEXT("before")));
        EXPECT_FALSE(log.WriteLine(TEXT("cut short")));
        log.room = 100;  // space freed: the next line starts on a line of its own
        EXPECT_TRUE(log.WriteLine(TEXT("after")));
        log.Close();
        EXPECT_EQ(ReadBytes(path), "before\r\nafter\r\n");
    }
}

TEST(AnsiConversion, CountsExactlyTheConvertedBytes)
{
    const CAnsiText ansi = ConvertLineToAnsi(TEXT("Ошибка"));
    const int perLetter = GetACP() == 65001 ? 2 : 1;
    EXPECT_EQ(ansi.Count(), 6 * perLetter + 2);
    EXPECT_EQ(std::string(ansi.Bytes(), static_cast<size_t>(ansi.Count())).find('\0'),
              std::string::npos);
    EXPECT_EQ(std::string(ansi.Bytes() + ansi.Count() - 2, 2), "\r\n");
    EXPECT_EQ(ConvertLineToAnsi(TEXT("")).Count(), 0);
}

TEST(AnsiConversion, ACharacterOutsideTheCodePageBecomesTheDefaultCharacter)
{
    if (GetACP() == 65001) GTEST_SKIP() << "UTF-8 holds every character";
    const CAnsiText ansi = ConvertLineToAnsi(TEXT("a\u4E2Db"));  // a CJK letter
    EXPECT_EQ(std::string(ansi.Bytes(), static_cast<size_t>(ansi.Count())), "a?b\r\n");
}

}  // namespace
