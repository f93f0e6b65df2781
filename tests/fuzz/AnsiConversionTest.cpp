#include <gtest/gtest.h>

#include <string>

#include "platform/system/SystemApi.h"

namespace {

constexpr UINT kCyrillic = 1251;

// In a single-byte code page every UTF-16 unit is one character: a character beyond the BMP is
// a pair of units without a byte each, so it becomes two default characters, and a log line
// keeps one byte per unit.
TEST(AnsiConversion, SurrogatePairIsTwoUnmappedUnitsInASingleByteCodePage)
{
    const WCHAR text[] = {'a', 0xD83D, 0xDE00, 'b'};  // a, U+1F600, b
    const int length = sizeof text / sizeof *text;

    BOOL usedDefault = FALSE;
    EXPECT_EQ(WideCharToMultiByte(kCyrillic, 0, text, length, nullptr, 0, nullptr, &usedDefault),
              4);
    char bytes[8] = {};
    usedDefault = FALSE;
    ASSERT_EQ(
        WideCharToMultiByte(kCyrillic, 0, text, length, bytes, sizeof bytes, nullptr, &usedDefault),
        4);
    EXPECT_EQ(std::string(bytes, 4), "a??b");
    EXPECT_TRUE(usedDefault);
}

}  // namespace
