/*
 * Checks the mapping between Linux names, which are bytes, and the UTF-16 names the Windows-style
 * calls show. One table of name pairs drives both the direct conversions and a pass through real
 * files, so a new row is tested in both. Path conversions must be reversible, while the plain text
 * conversions may replace what is not valid text, and arguments keep their bytes but get no
 * character mapping.
 */
#include <gtest/gtest.h>

#include <set>

#include "LinuxScratch.h"
#include "platform/linux/text/Names.h"
#include "tests/support/linux/LayerText.h"

namespace {

struct NameCase {
    const char* row;
    std::string linux;
    std::u16string windows;
};

// Characters Windows forbids and control characters move to U+F000 plus their code, so ':' (0x3A)
// becomes U+F03A. Bytes that are not valid UTF-8 become U+DC00 plus the byte, so 0xFF becomes
// U+DCFF. A name that really contains U+F03A has its three bytes escaped one by one, or it would
// map back to ':'.
const std::vector<NameCase>& NameCases()
{
    static const std::vector<NameCase> cases = {
        {"plain", "plain.txt", u"plain.txt"},
        {"blanks", " a  b ", u" a  b "},
        {"cyrillic", "Удаление файла.log", u"Удаление файла.log"},
        {"astral", "smile\xF0\x9F\x98\x80", u"smile\U0001F600"},
        {"forbidden characters", "a:b*c?d\"e<f>g|h\\i",
         u"a\uF03Ab\uF02Ac\uF03Fd\uF022e\uF03Cf\uF03Eg\uF07Ch\uF05Ci"},
        {"controls", "\x01tab\t\x1F", u"\uF001tab\uF009\uF01F"},
        {"stray bytes", "bad\xFF\xFE", u"bad\xDCFF\xDCFE"},
        {"cut sequence", "cut\xD0", u"cut\xDCD0"},
        {"overlong form", "over\xC0\xAF", u"over\xDCC0\xDCAF"},
        {"encoded surrogate", "sur\xED\xA0\x80", u"sur\xDCED\xDCA0\xDC80"},
        {"real U+F03A", "look\xEF\x80\xBA", u"look\xDCEF\xDC80\xDCBA"},
        {"real U+F0FF", "\xEF\x83\xBF", u"\xDCEF\xDC83\xDCBF"},
        {"Latin-1 byte", "caf\xE9", u"caf\xDCE9"},
    };
    return cases;
}

TEST(Names, EveryLinuxNameHasAWindowsViewThatMapsBack)
{
    for (const NameCase& c : NameCases()) {
        EXPECT_EQ(WindowsPathOf(TextOf(c.linux)), c.windows) << c.row;
        EXPECT_EQ(LinuxPathOf(c.windows.c_str()), c.linux) << c.row;
    }
}

TEST(Names, BothSlashesSeparateAndAnEscapedOneDoesNot)
{
    EXPECT_EQ(LinuxPathOf(u"\\opt\\app/update\\norbe"), "/opt/app/update/norbe");
    EXPECT_EQ(WindowsPathOf("/opt/app/update/norbe"), u"\\opt\\app\\update\\norbe");
    // A name must never turn into a path: U+F02F is no escape ('/' cannot be in a Linux name).
    EXPECT_EQ(LinuxPathOf(u"a\uF02Fb"), "a\xEF\x80\xAF" "b");
    // The escaped backslash comes back as an ordinary character of the name, while a bare one in
    // the first line of this test becomes a slash.
    EXPECT_EQ(LinuxPathOf(u"a\uF05Cb"), "a\\b");
    // The second argument limits how many units are read.
    EXPECT_EQ(LinuxPathOf(u"abcdef", 3), "abc");
}

TEST(Names, LoneSurrogatesOfTheLogicStayDistinct)
{
    // Neither unit lies in the range U+DC80 to U+DCFF that stands for stray bytes, yet each needs
    // a Linux form of its own, or two different names would meet in one file.
    const Text8 high = LinuxPathOf(u"\xD800");
    const Text8 low = LinuxPathOf(u"\xDC20");
    EXPECT_NE(high, low);
    EXPECT_NE(high, LinuxPathOf(u"\xFFFD"));
    EXPECT_EQ(LinuxPathOf(u"\xDC80"), "\x80");  // a stray byte as listed
}

TEST(Names, TextConversionsReplaceWhatIsNotText)
{
    EXPECT_EQ(Utf8Of(u"Ошибка"), "Ошибка");
    EXPECT_EQ(Utf8Of(u"a\xD800z"), "a\xEF\xBF\xBDz");
    // U+DCFF is a byte escape in a path but just a lone surrogate in text, so here it becomes
    // U+FFFD.
    EXPECT_EQ(Utf8Of(u"a\xDCFFz"), "a\xEF\xBF\xBDz");
    EXPECT_EQ(Utf8Of(u"a\\b/c"), "a\\b/c");
    EXPECT_EQ(Utf16Of("Перемещение"), u"Перемещение");
    EXPECT_EQ(Utf16Of("a\xFFz"), u"a\xFFFDz");
    EXPECT_EQ(Utf16Of("a:b/c"), u"a:b/c");
}

TEST(Names, ArgumentsKeepEveryByteAndNoMapping)
{
    // 0xD0 opens a two-byte sequence that the space cuts off, so it is escaped like 0xFF, while
    // the valid letter after it is decoded. Colon, quotes and both slashes stay as they are.
    const std::string bytes = "C:\\a/b \"q\" \xFF\xD0 Я";
    const Text16 text = Utf16ArgumentOf(TextOf(bytes));
    EXPECT_EQ(text, u"C:\\a/b \"q\" \xDCFF\xDCD0 Я");
    EXPECT_EQ(Utf8ArgumentOf(text.c_str()), bytes);
}

// The same names through the real file system: created by Linux, listed, opened and moved by the
// layer under the names it listed, and found again byte for byte.
TEST(Names, RealFilesRoundTripThroughListingOpenAndMove)
{
    ScratchDir from(DiskRoot()), to(DiskRoot());
    std::set<std::u16string> expected;
    for (const NameCase& c : NameCases()) {
        // Each file holds its own Linux name, so its content later tells which file was really
        // opened.
        ASSERT_TRUE(WriteLinuxFile(from / c.linux, c.linux)) << c.row;
        expected.insert(c.windows);
    }

    std::set<std::u16string> listed;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((Win(from.Path()) + u"\\*").c_str(), &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        const std::u16string name = entry.cFileName;
        if (name == u"." || name == u"..") continue;
        listed.insert(name);
        const std::u16string source = Win(from.Path()) + u"\\" + name;
        HANDLE file = CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << Utf8Of(name.c_str());
        char content[256] = {};
        DWORD read = 0;
        EXPECT_TRUE(ReadFile(file, content, sizeof content, &read, nullptr));
        EXPECT_EQ(WindowsPathOf(Text8(content, read)), name);
        CloseHandle(file);
        // The handle is closed first because it shares reading but not deletion, and on Windows
        // such a handle blocks a move. The search is still open, so the listing must go on while
        // its entries leave the directory.
        EXPECT_TRUE(MoveFileW(source.c_str(), (Win(to.Path()) + u"\\" + name).c_str()))
            << Utf8Of(name.c_str());
    } while (FindNextFileW(search, &entry));
    FindClose(search);

    EXPECT_EQ(listed, expected);
    for (const NameCase& c : NameCases())
        EXPECT_EQ(ReadLinuxFile(to / c.linux), c.linux) << c.row;
    EXPECT_TRUE(LinuxNamesIn(from.Path()).empty());
}

}  // namespace
