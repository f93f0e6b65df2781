// Read-only files (Linux: no write bit for anyone; Windows: the read-only attribute) are replaced
// like any other, and a read-only new file once promoted is replaced by the next update.
#include <gtest/gtest.h>

#include "ExpectedLog.h"
#include "FaultTesting.h"

namespace {

void MakeReadOnly(const CString& path)
{
    ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(GetFileAttributesW(path) & FILE_ATTRIBUTE_READONLY);
}

TEST(ReadOnlyFiles, AreReplacedAndStayReplaceable)
{
    FaultInstall sample;
    sample.InstallMainProgram("old");
    WriteBytes(sample.Installed(TEXT("data.bin")), "old data");
    WriteBytes(sample.Installed(TEXT("notes.txt")), "old notes");
    MakeReadOnly(sample.Installed(TEXT("Telmaro.exe")));
    MakeReadOnly(sample.Installed(TEXT("data.bin")));
    sample.StageMainProgram("first");
    WriteBytes(sample.Staged(TEXT("data.bin")), "first data");
    WriteBytes(sample.Staged(TEXT("notes.txt")), "first notes");
    MakeReadOnly(sample.Staged(TEXT("Telmaro.exe")));
    MakeReadOnly(sample.Staged(TEXT("notes.txt")));
    // The first run meets the read-only files above; the second, those that the first promoted.
    for (const char* version : {"first", "second"}) {
        SCOPED_TRACE(version);
        if (std::string(version) == "second") {
            sample.StageMainProgram(version);
            WriteBytes(sample.Staged(TEXT("data.bin")), std::string(version) + " data");
            WriteBytes(sample.Staged(TEXT("notes.txt")), std::string(version) + " notes");
        }
        const std::vector<CString> expected = ExpectedLog(sample);

        sample.RunUpdate();

        EXPECT_TRUE(sample.LogIsExactly(expected));
        EXPECT_EQ(MainProgramVersion(sample.Installed(TEXT("Telmaro.exe"))), version);
        EXPECT_EQ(ReadBytes(sample.Installed(TEXT("data.bin"))), std::string(version) + " data");
        EXPECT_EQ(ReadBytes(sample.Installed(TEXT("notes.txt"))), std::string(version) + " notes");
        EXPECT_EQ(ListNames(sample.UpdateDir()),
                  std::vector<CString>{FileNameOf(sample.Updater())});
    }
}

}  // namespace
