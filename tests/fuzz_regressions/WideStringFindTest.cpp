#include <gtest/gtest.h>

#include <climits>

#include "AfxString.h"

namespace {

// A start past the end finds nothing, however far past: the search must not count on start
// plus the text's length fitting in an int.
TEST(WideStringFind, StartFarPastTheEndFindsNothing)
{
    const CString path(TEXT("update\\Telmaro.exe"));
    const struct {
        const char* name;
        int start;
    } cases[] = {
        {"just past the end", 19},
        {"largest int", INT_MAX},
        {"largest int but one", INT_MAX - 1},
        {"largest int less the text's length", INT_MAX - 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path.Find(TEXT("ab"), c.start), -1) << c.name;
        EXPECT_EQ(path.Find(TEXT(".exe"), c.start), -1) << c.name;
        EXPECT_EQ(path.Find(WCHAR('a'), c.start), -1) << c.name;
    }
}

}  // namespace
