#include <gtest/gtest.h>

#include <climits>

#include "platform/classlib/AfxString.h"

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

// An empty string holds the empty text at its start and nowhere else; it has no characters to
// compare, so the search must not compare any.
TEST(WideStringFind, EmptyTextInAnEmptyString)
{
    const CString empty;
    EXPECT_EQ(empty.Find(TEXT("")), 0);
    EXPECT_EQ(empty.Find(TEXT(""), 1), -1);
    EXPECT_EQ(empty.Find(TEXT("a")), -1);
}

}  // namespace
