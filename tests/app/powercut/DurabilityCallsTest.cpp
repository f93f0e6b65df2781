// The two barriers on both builds: they must really run (a barrier that fails on every call
// protects nothing) and must say when they cannot. Whether the data then survive a cut is the
// power-cut test's part, on Linux.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "platform/services/Durability.h"

namespace {

TEST(DurabilityCalls, BothBarriersRunOnADirectoryOfFreshFiles)
{
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / TEXT("a.dat"), "new a"));
    ASSERT_TRUE(WriteBytes(dir / TEXT("b.dat"), "new b"));
    ASSERT_TRUE(MakeDirectory(dir / TEXT("sub")));

    SetLastError(1);
    EXPECT_TRUE(MakeFilesDurable(dir.Path())) << GetLastError();
    SetLastError(1);
    EXPECT_TRUE(MakeEntriesDurable(dir.Path())) << GetLastError();
    EXPECT_EQ(ReadBytes(dir / TEXT("a.dat")), "new a");
}

TEST(DurabilityCalls, AMissingDirectoryIsAFailure)
{
    TempDir dir;
    const CString missing = dir / TEXT("missing\\");
    SetLastError(0);
    EXPECT_FALSE(MakeFilesDurable(missing));
    EXPECT_NE(GetLastError(), 0u);
    SetLastError(0);
    EXPECT_FALSE(MakeEntriesDurable(missing));
    EXPECT_NE(GetLastError(), 0u);
}

}  // namespace
