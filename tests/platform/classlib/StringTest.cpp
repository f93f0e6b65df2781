/*
 * Pins down the string class: searching, cutting, copying, printf-like formatting and loading from
 * the program's string table. Most tests run a table of cases through one or two calls and name
 * the failing case in the message. Positions and lengths count UTF-16 units, so a Cyrillic letter
 * counts as one.
 */
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "platform/classlib/AfxString.h"

namespace {

struct SearchCase {
    const char* name;
    LPCWSTR text;
    WCHAR ch;
    int first;
    int last;
};

// Both searches give -1 for a character that is absent. In "\a\b\" the backslashes stand at 0, 2
// and 4, so the first index is 0 and the last 4.
TEST(StringSearch, FirstAndLastIndexOfACharacter)
{
    const SearchCase cases[] = {
        {"absent", TEXT("abc"), 'x', -1, -1},
        {"empty text", TEXT(""), '\\', -1, -1},
        {"once", TEXT("a\\b"), '\\', 1, 1},
        {"several", TEXT("\\a\\b\\"), '\\', 0, 4},
        {"case matters", TEXT("ABC"), 'a', -1, -1},
        {"cyrillic", TEXT("Удаление"), u'л', 3, 3},
    };
    for (const SearchCase& c : cases) {
        const CString s(c.text);
        EXPECT_EQ(s.Find(c.ch), c.first) << c.name;
        EXPECT_EQ(s.ReverseFind(c.ch), c.last) << c.name;
    }
}

TEST(StringSearch, SubstringIsCaseSensitiveAndIgnoresWordBoundaries)
{
    const CString line(TEXT("\"C:\\x y\\norbe.exe\" a--TestMe-b --Restart"));
    EXPECT_EQ(line.Find(TEXT("--TestMe")), 20);
    EXPECT_EQ(line.Find(TEXT("--testme")), -1);
    EXPECT_EQ(line.Find(TEXT("--Restart")), 31);
    // The one match begins at 31, so a search from 32 on is already past it.
    EXPECT_EQ(line.Find(TEXT("--Restart"), 32), -1);
    EXPECT_EQ(CString().Find(TEXT("--Restart")), -1);
    EXPECT_EQ(CString(TEXT("ab")).Find(TEXT("")), 0);
    EXPECT_EQ(CString(TEXT("ab")).Find(TEXT("abc")), -1);
}

struct PartCase {
    int count;
    LPCWSTR left;
    LPCWSTR rest;
};

// A count below 0 acts as 0 and one above the length as the length, so Left and Mid with the same
// count always make up the whole text: -5 gives "" and "abcd", 9 gives "abcd" and "".
TEST(StringParts, LeftAndRestAtTheirEdges)
{
    const CString s(TEXT("abcd"));
    const PartCase cases[] = {
        {-5, TEXT(""), TEXT("abcd")}, {-1, TEXT(""), TEXT("abcd")}, {0, TEXT(""), TEXT("abcd")},
        {1, TEXT("a"), TEXT("bcd")},  {3, TEXT("abc"), TEXT("d")},  {4, TEXT("abcd"), TEXT("")},
        {9, TEXT("abcd"), TEXT("")},
    };
    for (const PartCase& c : cases) {
        EXPECT_EQ(s.Left(c.count), c.left) << "Left(" << c.count << ")";
        EXPECT_EQ(s.Mid(c.count), c.rest) << "Mid(" << c.count << ")";
    }
}

TEST(StringValue, CopiesAreIndependentAndConcatenationWorksOnEitherSide)
{
    CString a(TEXT("install\\"));
    CString b = a;
    b += TEXT("Telmaro.exe");
    EXPECT_EQ(a, TEXT("install\\"));
    EXPECT_EQ(b, TEXT("install\\Telmaro.exe"));
    EXPECT_EQ(WCHAR('"') + a + WCHAR('"'), TEXT("\"install\\\""));
    EXPECT_EQ(TEXT(">") + a, TEXT(">install\\"));
    // The source is the string's own buffer, which must stay readable while the string grows.
    a += a;  // appending itself
    EXPECT_EQ(a, TEXT("install\\install\\"));
    // "install\" has 8 characters, so the pointer stands at the second half of the buffer being
    // replaced; the text must be taken before that buffer is overwritten or freed.
    a = a.GetString() + 8;  // assigning a text that points into itself
    EXPECT_EQ(a, TEXT("install\\"));
    // The cast does what std::move would; the source must be left empty.
    CString moved = static_cast<CString&&>(a);
    EXPECT_EQ(moved, TEXT("install\\"));
    EXPECT_TRUE(a.IsEmpty());
}

struct FormatCase {
    LPCWSTR format;
    int value;
    LPCWSTR expected;
};

// A precision counts digits without the sign, so "%.2d" makes -3 into "-03"; a width counts the
// sign too, so "%05d" makes -42 into "-0042". The smallest int is written as a subtraction because
// 2147483648 does not fit an int.
TEST(StringFormat, IntegersAsPrintfGivesThem)
{
    const FormatCase cases[] = {
        {TEXT("%.2d"), 5, TEXT("05")},        {TEXT("%.2d"), 0, TEXT("00")},
        {TEXT("%.2d"), 23, TEXT("23")},       {TEXT("%.2d"), 123, TEXT("123")},
        {TEXT("%d"), 2009, TEXT("2009")},     {TEXT("%d"), -5, TEXT("-5")},
        {TEXT("%d"), -2147483647 - 1, TEXT("-2147483648")},
        {TEXT("%.2d"), -3, TEXT("-03")},      {TEXT("%5d"), 42, TEXT("   42")},
        {TEXT("%-5d|"), 42, TEXT("42   |")},  {TEXT("%05d"), -42, TEXT("-0042")},
        {TEXT("%x"), 255, TEXT("ff")},        {TEXT("%X"), 255, TEXT("FF")},
        {TEXT("%u"), -1, TEXT("4294967295")}, {TEXT("100%%"), 0, TEXT("100%")},
    };
    for (const FormatCase& c : cases) {
        CString s;
        s.Format(c.format, c.value);
        EXPECT_EQ(s, c.expected) << Narrow(c.format) << " of " << c.value;
    }
}

TEST(StringFormat, WideTextIsInsertedUnchanged)
{
    CString s;
    s.Format(TEXT("%.2d.%.2d.%d/%.2d:%.2d:%.2d : Удаление '%s'"), 5, 3, 2009, 14, 5, 9,
             TEXT("Telmaro.exe"));
    EXPECT_EQ(s, TEXT("05.03.2009/14:05:09 : Удаление 'Telmaro.exe'"));
    EXPECT_EQ(s.GetLength(), 44);
    // A width pads on the left, "a" to "  a"; a precision cuts, "xyz" to "x".
    s.Format(TEXT("[%s][%3s][%.1s]"), TEXT(""), TEXT("a"), TEXT("xyz"));
    EXPECT_EQ(s, TEXT("[][  a][x]"));
}

TEST(StringTable, LoadsTheProgramsStringsByIdentifier)
{
    CString s;
    EXPECT_TRUE(s.LoadString(1));
    EXPECT_EQ(s, TEXT("Telmaro.exe"));
    EXPECT_TRUE(s.LoadString(2));
    EXPECT_EQ(s, TEXT("update_telmaro.log"));
    // The string still holds the text of identifier 2 here; a failed load must clear it.
    EXPECT_FALSE(s.LoadString(3));
    EXPECT_TRUE(s.IsEmpty());
}

}  // namespace
