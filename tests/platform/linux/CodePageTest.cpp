/*
 * Checks the conversions between UTF-16 and bytes of the Linux layer against what Windows does:
 * sizes, terminators, short buffers, error codes and replaced characters, for UTF-8 and
 * Windows-1251. The Windows-1251 table is compared byte by byte with iconv's. The last test starts
 * a probe program under different locale variables and compares the code page and the bytes it
 * prints with expectations built here through ToBytes and the two hex helpers.
 */
#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>

#include <cstring>

#include "LinuxScratch.h"
#include "platform/linux/text/Names.h"
#include "tests/support/linux/LayerText.h"

namespace {

constexpr UINT kWindows1251 = 1251;

// Converts in two calls, the first asking for the size alone. With the default length -1 the
// terminator is converted too, so the result ends in a zero byte: "a" gives two bytes. A failed
// conversion gives an empty string.
std::string ToBytes(UINT codePage, const std::u16string& text, int length = -1)
{
    const int size =
        WideCharToMultiByte(codePage, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(codePage, 0, text.c_str(), length, &bytes[0], size, nullptr, nullptr);
    return bytes;
}

TEST(CodePage, SizesTerminatorAndShortBuffersAsOnWindows)
{
    const std::u16string text = u"Удаление";  // 8 letters, 2 bytes each in UTF-8
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr), 17)
        << "length -1 counts the terminator";
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), 3, nullptr, 0, nullptr, nullptr), 6);
    // One byte short of the 17 needed, 8 letters of 2 bytes and the terminator. The last error is
    // cleared first, so a code left from before cannot pass for this call's.
    char small[16];
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, small, 16, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
    char exact[17];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, exact, 17, nullptr, nullptr), 17);
    EXPECT_EQ(std::string(exact), "Удаление");
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), 0, exact, 17, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER}) << "an empty source";
    EXPECT_EQ(WideCharToMultiByte(12345, 0, text.c_str(), -1, exact, 17, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER}) << "an unknown code page";

    // 8 letters and the terminator; passing 8 as the size below leaves no room for the terminator
    // and must fail.
    WCHAR wide[9];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "Удаление", -1, nullptr, 0), 9);
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "Удаление", -1, wide, 8), 0);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "Удаление", -1, wide, 9), 9);
    EXPECT_EQ(std::u16string(wide), text);
}

TEST(CodePage, Utf8ReplacesWhatIsNotACharacter)
{
    // A high surrogate without its partner becomes U+FFFD, the bytes EF BF BD. The length 6 takes
    // in the terminator: 1 + 3 + 1 + 1.
    EXPECT_EQ(ToBytes(CP_UTF8, u"a\xD800z"), std::string("a\xEF\xBF\xBDz", 6));
    EXPECT_EQ(ToBytes(CP_UTF8, u"\U0001F600"), std::string("\xF0\x9F\x98\x80", 5));
    WCHAR wide[8];
    // Neither 0xFF nor 0xC0 can begin a UTF-8 character, so each is replaced on its own. The
    // source length is 4, so no terminator is written and n must bound the result.
    const int n = MultiByteToWideChar(CP_UTF8, 0, "a\xFF\xC0z", 4, wide, 8);
    EXPECT_EQ(std::u16string(wide, n), u"a\xFFFD\xFFFDz");
}

// The table is checked against the C library's CP1251, which agrees with Windows everywhere but
// at 0x98 (no character; Windows maps it to U+0098 and back).
TEST(CodePage, Windows1251AgreesWithTheSystemTableForEveryByte)
{
    // The name with LE makes iconv write no byte order mark, which would not fit beside the
    // character in the two bytes given to it.
    iconv_t decoder = iconv_open("UTF-16LE", "CP1251");
    ASSERT_NE(decoder, reinterpret_cast<iconv_t>(-1));
    for (int byte = 1; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        WCHAR ours = 0;
        ASSERT_EQ(MultiByteToWideChar(kWindows1251, 0, &in, 1, &ours, 1), 1);
        char16_t system = 0;
        // iconv moves the pointers and counts down the sizes it is given, so they are set anew for
        // every byte.
        char* inPointer = &in;
        size_t inLeft = 1, outLeft = 2;
        char* outPointer = reinterpret_cast<char*>(&system);
        if (byte == 0x98) {
            EXPECT_EQ(ours, 0x0098);
        } else {
            ASSERT_NE(iconv(decoder, &inPointer, &inLeft, &outPointer, &outLeft), size_t(-1))
                << byte;
            EXPECT_EQ(ours, system) << "byte " << byte;
        }
        // The way back must give the same byte, 0x98 included.
        char back = 0;
        EXPECT_EQ(WideCharToMultiByte(kWindows1251, 0, &ours, 1, &back, 1, nullptr, nullptr), 1);
        EXPECT_EQ(static_cast<unsigned char>(back), byte) << "byte " << byte;
    }
    iconv_close(decoder);
}

TEST(CodePage, Windows1251PutsTheDefaultCharacterForWhatItCannotHold)
{
    // Five units have no place in the code page: é, 日, the two halves of the emoji and the lone
    // low surrogate. Then come Я as DF and the terminator, 7 bytes in all.
    EXPECT_EQ(ToBytes(kWindows1251, u"é日\U0001F600\xDC00Я"), std::string("?????\xDF", 7))
        << "each half of a surrogate pair is a unit of its own, as on Windows";
    BOOL usedDefault = FALSE;
    char bytes[8];
    const char star = '*';
    EXPECT_EQ(WideCharToMultiByte(kWindows1251, 0, u"aéb", 3, bytes, 8, &star, &usedDefault), 3);
    EXPECT_EQ(std::string(bytes, 3), "a*b");
    EXPECT_TRUE(usedDefault);
    // The flag is still TRUE from the call before, so the conversion must set it back itself.
    EXPECT_EQ(WideCharToMultiByte(kWindows1251, 0, u"ab", 2, bytes, 8, &star, &usedDefault), 2);
    EXPECT_FALSE(usedDefault);
}

// The updater's own messages, as they must reach the log under each kind of locale.
struct LocaleCase {
    const char* row;
    std::vector<std::string> environment;
    unsigned codePage;
    std::vector<std::string> hexLines;  // one per text, terminator included
};

// The last text has no letter that Windows-1251 holds, so there it comes out as question marks.
const char* const kTexts[] = {"Удаление 'Telmaro.exe'", "Ошибка удаления -2",
                              "Перемещение файла 'Новый файл.txt'", "Ошибка перемещения 183",
                              "日本"};

std::string Hex1251(const char* text)
{
    return HexOf(ToBytes(kWindows1251, Std(Utf16Of(text))));
}

// One byte more than strlen, to take in the terminator as Hex1251 does.
std::string HexUtf8(const char* text) { return HexOf(std::string(text, std::strlen(text) + 1)); }

TEST(CodePage, TheAnsiCodePageFollowsTheLocale)
{
    // Opened just to prove that the locale is installed. Without it the CP1251 cases would fall
    // back to UTF-8, as the "not installed" row does, and fail with no hint of the reason.
    locale_t cp1251 = newlocale(LC_CTYPE_MASK, "ru_RU.CP1251", static_cast<locale_t>(0));
    ASSERT_NE(cp1251, static_cast<locale_t>(0))
        << "the locale ru_RU.CP1251 is missing: localedef -i ru_RU -f CP1251 ru_RU.CP1251 "
           "(scripts/setup makes it)";
    freelocale(cp1251);

    std::vector<std::string> hex1251, hexUtf8;
    for (const char* text : kTexts) {
        hex1251.push_back(Hex1251(text));
        hexUtf8.push_back(HexUtf8(text));
    }
    // The expected lines come from the same conversion that is under test, so two of them are held
    // against bytes written out by hand.
    EXPECT_EQ(hex1251[0], "d3 e4 e0 eb e5 ed e8 e5 20 27 54 65 6c 6d 61 72 6f 2e 65 78 65 27 00");
    EXPECT_EQ(hex1251[4], "3f 3f 00");

    // The first variable that is not empty decides, in the order LC_ALL, LC_CTYPE, LANG; with none
    // set, with C or with a locale that is not installed, UTF-8 (65001) is used.
    const LocaleCase cases[] = {
        {"LC_ALL CP1251", {"LC_ALL=ru_RU.CP1251", "LC_CTYPE=", "LANG="}, 1251, hex1251},
        {"LC_CTYPE CP1251", {"LC_ALL=", "LC_CTYPE=ru_RU.CP1251", "LANG=C.UTF-8"}, 1251, hex1251},
        {"LANG CP1251", {"LC_ALL=", "LC_CTYPE=", "LANG=ru_RU.CP1251"}, 1251, hex1251},
        {"LC_ALL wins", {"LC_ALL=C.UTF-8", "LC_CTYPE=", "LANG=ru_RU.CP1251"}, 65001, hexUtf8},
        {"UTF-8", {"LC_ALL=C.UTF-8", "LC_CTYPE=", "LANG="}, 65001, hexUtf8},
        {"C", {"LC_ALL=C", "LC_CTYPE=", "LANG="}, 65001, hexUtf8},
        {"none", {"LC_ALL=", "LC_CTYPE=", "LANG="}, 65001, hexUtf8},
        {"not installed", {"LC_ALL=xx_YY.CP1251", "LC_CTYPE=", "LANG="}, 65001, hexUtf8},
    };
    for (const LocaleCase& c : cases) {
        // Each case runs in a process of its own, so its locale variables do not touch this one.
        std::vector<std::string> argv = {ProbePath(), "ansi"};
        argv.insert(argv.end(), std::begin(kTexts), std::end(kTexts));
        const ProcessOutput probe = RunAndCapture(argv, c.environment);
        ASSERT_TRUE(probe.ran) << c.row;
        // The probe prints the code page in decimal, then one line of hex per text with a space
        // before the line break.
        std::string expected = std::to_string(c.codePage) + "\n";
        for (const std::string& line : c.hexLines) expected += line + " \n";
        EXPECT_EQ(probe.out, expected) << c.row;
    }
}

}  // namespace
