#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "LinuxScratch.h"
#include "platform/classlib/AfxTime.h"

namespace {

// Every Linux build, 32-bit ones too, has 64-bit file offsets and times: files past 2 GiB, dates
// past 2038.
TEST(LargeOffsets, OffsetsAndTimesAreSixtyFourBitsWide)
{
    EXPECT_EQ(sizeof(off_t), 8u);
    EXPECT_EQ(sizeof(time_t), 8u);
}

struct SeekCase {
    const char* row;
    LONG distance;
    bool withHigh;
    LONG high;
    DWORD method;
    DWORD expectedLow;
    LONG expectedHigh;
};

// Moves through the positions a 32-bit off_t cannot hold or mistakes for a failure, each from the
// one before, in a sparse file: 0xFFFFFFFF is -1 as a 32-bit offset, so a check against it in that
// width took every position for a failure.
const SeekCase kSeeks[] = {
    {"the start", 0, false, 0, FILE_BEGIN, 0, 0},
    {"2 GiB - 1", 0x7FFFFFFF, false, 0, FILE_BEGIN, 0x7FFFFFFFu, 0},
    {"2 GiB, past a signed 32-bit offset", 1, false, 0, FILE_CURRENT, 0x80000000u, 0},
    {"4 GiB - 2, the last position without a high half", 0x7FFFFFFE, false, 0, FILE_CURRENT,
     0xFFFFFFFEu, 0},
    {"where it stands", 0, false, 0, FILE_CURRENT, 0xFFFFFFFEu, 0},
    {"3 GiB with a high half", static_cast<LONG>(0xC0000000u), true, 0, FILE_BEGIN, 0xC0000000u, 0},
    {"5 GiB with a high half", 0x40000000, true, 1, FILE_BEGIN, 0x40000000u, 1},
    {"back to 3 GiB", static_cast<LONG>(0xC0000000u), true, 0, FILE_BEGIN, 0xC0000000u, 0},
};

TEST(LargeOffsets, SeeksReachEveryPositionOfThirtyTwoBitsAndBeyondAndWritesLandThere)
{
    ScratchDir dir{DiskRoot()};
    ASSERT_FALSE(dir.Path().empty()) << "no scratch directory on disk";
    HANDLE file = CreateFileW(Win(dir / "large").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    for (const SeekCase& c : kSeeks) {
        LONG high = c.high;
        SetLastError(ERROR_INVALID_FUNCTION);
        EXPECT_EQ(SetFilePointer(file, c.distance, c.withHigh ? &high : nullptr, c.method),
                  c.expectedLow)
            << c.row;
        EXPECT_EQ(GetLastError(), DWORD{ERROR_SUCCESS}) << c.row;
        if (c.withHigh) {
            EXPECT_EQ(high, c.expectedHigh) << c.row;
        }
    }
    // The last row stands at 3 GiB: a byte written there makes the file 3 GiB and one byte long.
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(file, "x", 1, &done, nullptr));
    EXPECT_EQ(done, 1u);
    CloseHandle(file);
    struct stat status = {};
    ASSERT_EQ(stat((dir / "large").c_str(), &status), 0);
    EXPECT_EQ(static_cast<uint64_t>(status.st_size), 0xC0000001u);
}

// The local time of moments a 32-bit time_t cannot hold, in UTC: the log dates its lines by them.
class LateDates : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* zone = getenv("TZ");
        m_hadZone = zone != nullptr;
        if (m_hadZone) m_zone = zone;
        setenv("TZ", "UTC0", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_hadZone) {
            setenv("TZ", m_zone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool m_hadZone = false;
    std::string m_zone;
};

struct DateCase {
    const char* row;
    int64_t seconds;
    int year, month, day, hour, minute, second;
};

const DateCase kDates[] = {
    {"the last second of 32 bits", 0x7FFFFFFF, 2038, 1, 19, 3, 14, 7},
    {"the one after", 0x80000000LL, 2038, 1, 19, 3, 14, 8},
    {"a leap day", 2214129600LL, 2040, 2, 29, 12, 0, 0},
    {"past an unsigned 32-bit count too", 0x100000000LL, 2106, 2, 7, 6, 28, 16},
};

TEST_F(LateDates, AreLocalTimesOfTheirOwnYear)
{
    for (const DateCase& c : kDates) {
        struct tm local = {};
        ASSERT_NE(CTime(static_cast<time_t>(c.seconds)).GetLocalTm(&local), nullptr) << c.row;
        EXPECT_EQ(local.tm_year + 1900, c.year) << c.row;
        EXPECT_EQ(local.tm_mon + 1, c.month) << c.row;
        EXPECT_EQ(local.tm_mday, c.day) << c.row;
        EXPECT_EQ(local.tm_hour, c.hour) << c.row;
        EXPECT_EQ(local.tm_min, c.minute) << c.row;
        EXPECT_EQ(local.tm_sec, c.second) << c.row;
    }
}

}  // namespace
