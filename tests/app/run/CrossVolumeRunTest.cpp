// An update directory on another file system than its install (a mount of its own, here a link
// to one): each file is copied across beside its destination and renamed over the old one, so
// every file arrives whole, read-only ones too, and nothing is left behind on either side.
#include <gtest/gtest.h>

#include "DirectoryLink.h"
#include "FaultTesting.h"

namespace {

TEST(CrossVolume, AnUpdateDirectoryOnAnotherFileSystemIsPromotedWhole)
{
    const CString elsewhere = OtherFileSystemRoot();
    if (elsewhere.IsEmpty()) GTEST_SKIP() << "no second file system here";
    TempDir install;
    const DirectoryUnder staged(elsewhere);
    if (!MakeDirectoryLink(install / TEXT("update"),
                           staged.Path().Left(staged.Path().GetLength() - 1)))
        GTEST_SKIP() << "no directory links here";
    const CString updater = install / TEXT("update\\") + FileNameOf(NorbeExecutable());
    ASSERT_TRUE(CopyProgram(NorbeExecutable(), updater));
    WriteBytes(install / TEXT("Telmaro.exe"), "old main");
    WriteBytes(install / TEXT("data.bin"), "old data");
    ASSERT_TRUE(SetFileAttributesW(install / TEXT("data.bin"), FILE_ATTRIBUTE_READONLY));
    WriteBytes(install / TEXT("update\\Telmaro.exe"), "new main");
    WriteBytes(install / TEXT("update\\data.bin"), "new data");

    const ProgramResult result = RunProgram(updater, WCHAR('"') + updater + WCHAR('"'));

    ASSERT_TRUE(result.finished);
    EXPECT_EQ(ReadBytes(install / TEXT("Telmaro.exe")), "new main");
    EXPECT_EQ(ReadBytes(install / TEXT("data.bin")), "new data");
    EXPECT_EQ(ListNames(staged.Path()).size(), 1u) << "only the updater stays";
    const std::string log = ReadBytes(install / TEXT("update_telmaro.log"));
    EXPECT_EQ(log.find(Ansi(TEXT("Ошибка перемещения"))), std::string::npos) << log;
    EXPECT_EQ(log.find(Ansi(TEXT("Ошибка удаления"))), std::string::npos) << log;
    SetFileAttributesW(install / TEXT("data.bin"), FILE_ATTRIBUTE_NORMAL);
    const std::vector<CString> names = ListNames(install.Path());
    EXPECT_EQ(names.size(), 4u) << "no temporary beside the installed files";
}

}  // namespace
