// An update directory on another file system, its updater killed in the middle of a copy across:
// the half-made copy stands under a temporary name beside its destination, never under the
// final one, and the next run removes it and completes the update.
#include <gtest/gtest.h>

#include <string>

#include "BackgroundProgram.h"
#include "DirectoryLink.h"
#include "FaultTesting.h"

namespace {

constexpr size_t kLargeFile = 64u << 20;  // a copy long enough to be caught in the middle

bool HoldsCopyInProgress(const CString& directory)
{
    for (const CString& name : ListNames(directory))
        if (Narrow(name).rfind(".norbe-move-", 0) == 0) return true;
    return false;
}

TEST(KilledCopy, TheNextRunRemovesTheHalfMadeCopyAndCompletesTheUpdate)
{
    const CString elsewhere = OtherFileSystemRoot();
    if (elsewhere.IsEmpty()) GTEST_SKIP() << "no second file system here";
    TempDir install;
    const DirectoryUnder staged(elsewhere);
    ASSERT_TRUE(MakeDirectoryLink(install / TEXT("update"),
                                  staged.Path().Left(staged.Path().GetLength() - 1)));
    const CString updater = install / TEXT("update\\") + FileNameOf(NorbeExecutable());
    ASSERT_TRUE(CopyProgram(NorbeExecutable(), updater));
    WriteBytes(install / TEXT("Telmaro.exe"), "old main");
    const std::string large(kLargeFile, 'n');
    const LPCWSTR names[] = {TEXT("first.bin"), TEXT("second.bin"), TEXT("third.bin")};
    for (LPCWSTR name : names) {
        WriteBytes(install / name, "old");
        ASSERT_TRUE(WriteBytes(install / TEXT("update\\") + name, large));
    }

    bool caught = false;
    {
        BackgroundProgram run(updater, WCHAR('"') + updater + WCHAR('"'));
        ASSERT_TRUE(run.Started());
        for (int polls = 0; polls < 600000 && !caught; ++polls)
            caught = HoldsCopyInProgress(install.Path());
    }  // killed here, unless it has ended
    if (!caught) GTEST_SKIP() << "every copy ended between two looks";
    for (LPCWSTR name : names) {
        const std::string contents = ReadBytes(install / name);
        EXPECT_TRUE(contents == "old" || contents == large) << Narrow(name) << " is neither";
    }

    const ProgramResult second = RunProgram(updater, WCHAR('"') + updater + WCHAR('"'));
    ASSERT_TRUE(second.finished);
    for (LPCWSTR name : names)
        EXPECT_EQ(ReadBytes(install / name).size(), kLargeFile) << Narrow(name);
    EXPECT_FALSE(HoldsCopyInProgress(install.Path()));
    EXPECT_EQ(ListNames(staged.Path()).size(), 1u) << "only the updater stays";
}

}  // namespace
