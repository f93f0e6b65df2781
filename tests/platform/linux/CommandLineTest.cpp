/*
 * Checks the rules that turn a Windows command line into arguments and back. SplitCommandLine and
 * JoinCommandLine are first pinned down by tables of exact strings, then run against each other on
 * random arguments, where the split must undo the join. The last test starts a probe process,
 * decodes the command line it prints as hex, and splits that line to compare it with the argv it
 * was started with. Text passes between the layer's own types and the standard ones through the
 * helpers of LayerText.h, so that gtest can compare and print it.
 */
#include <gtest/gtest.h>

#include <random>

#include "LinuxScratch.h"
#include "platform/linux/process/CommandLineRules.h"
#include "platform/linux/text/Names.h"
#include "tests/support/linux/LayerText.h"

namespace {

typedef std::vector<std::u16string> Arguments;

// Brackets make empty arguments and stray blanks visible in a failure message: {"p", ""} shows as
// [p][].
std::string Show(const Arguments& arguments)
{
    std::string text;
    for (const std::u16string& a : arguments) text += "[" + Std(Utf8Of(a.c_str())) + "]";
    return text;
}

// The Microsoft C run time's documented examples, and the corners around them.
TEST(CommandLine, SplitFollowsTheRunTimeRules)
{
    // Backslashes count only in a run that ends at a quote: three and a quote give one backslash
    // and a literal quote, four and a quote give two backslashes and a quote that opens or closes.
    // Inside quotes, a doubled quote gives one quote and the quoted part goes on.
    const struct {
        const char16_t* line;
        Arguments arguments;
    } cases[] = {
        {u"p \"abc\" d e", {u"p", u"abc", u"d", u"e"}},
        {u"p a\\\\\\b d\"e f\"g h", {u"p", u"a\\\\\\b", u"de fg", u"h"}},
        {u"p a\\\\\\\"b c d", {u"p", u"a\\\"b", u"c", u"d"}},
        {u"p a\\\\\\\\\"b c\" d e", {u"p", u"a\\\\b c", u"d", u"e"}},
        {u"p a\"b\"\" c d", {u"p", u"ab\" c d"}},
        {u"p \"a\"\"b\"", {u"p", u"a\"b"}},
        {u"p \"\"", {u"p", u""}},
        {u"p \"\" \"\"", {u"p", u"", u""}},
        {u"p \"a b", {u"p", u"a b"}},
        {u"p \"a\\\\\"", {u"p", u"a\\"}},
        {u"p \\\\server\\share\\", {u"p", u"\\\\server\\share\\"}},
        {u"p a\tb  \t c ", {u"p", u"a", u"b", u"c"}},
        {u"\"C:\\Program Files\\x.exe\" --Restart", {u"C:\\Program Files\\x.exe", u"--Restart"}},
        {u"C:\\a\\\"b c\" d", {u"C:\\a\\b c", u"d"}},  // no escapes in the program name
        {u"a\"b c\"d e", {u"ab cd", u"e"}},
        {u"\"\" x", {u"", u"x"}},
        {u" x", {u"", u"x"}},
        {u"prog", {u"prog"}},
        {u"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << Utf8Of(c.line);
    EXPECT_EQ(SplitCommandLine(nullptr), Arguments());
}

TEST(CommandLine, JoinQuotesOnlyWhatNeedsIt)
{
    const struct {
        Arguments arguments;
        const char16_t* line;
    } cases[] = {
        {{u"\\opt\\app\\Telmaro.exe", u"--Restart"}, u"\\opt\\app\\Telmaro.exe --Restart"},
        {{u"\\Program Files\\Telmaro.exe", u"--Restart"},
         u"\"\\Program Files\\Telmaro.exe\" --Restart"},
        {{u"p", u"a b"}, u"p \"a b\""},
        {{u"p", u"a\tb"}, u"p \"a\tb\""},
        {{u"p", u""}, u"p \"\""},
        {{u"p", u"a\"b"}, u"p \"a\\\"b\""},
        {{u"p", u"a\\\"b"}, u"p \"a\\\\\\\"b\""},
        {{u"p", u"a b\\"}, u"p \"a b\\\\\""},
        {{u"p", u"\\\\srv\\share\\"}, u"p \\\\srv\\share\\"},
        {{u"", u"x"}, u"\"\" x"},
        {{u"a\"b"}, u"ab"},  // a program name cannot hold a quote
        {{}, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinCommandLine(TextOf(c.arguments)), c.line) << Show(c.arguments);
}

TEST(CommandLine, SplitGivesBackWhatJoinWasGiven)
{
    // The fixed seed gives the same 5000 rounds on every run, so a failure can be repeated.
    std::mt19937 random(20090305);
    // The letters that steer quoting are frequent here. The unpaired surrogate makes sure that any
    // 16-bit unit survives, not just valid UTF-16.
    const char16_t alphabet[] = {u'a', u' ', u'\t', u'"', u'\\', u'я', u'\xDC80', u'-'};
    for (int round = 0; round < 5000; ++round) {
        Arguments arguments;
        const int count = 1 + static_cast<int>(random() % 5);
        for (int i = 0; i < count; ++i) {
            std::u16string argument;
            // Lengths run from 0 to 7, so empty arguments, which must be quoted to survive, come
            // up often.
            const int length = static_cast<int>(random() % 8);
            for (int k = 0; k < length; ++k) {
                const char16_t c = alphabet[random() % (sizeof alphabet / sizeof alphabet[0])];
                if (i == 0 && c == u'"') continue;  // not expressible in a program name
                argument += c;
            }
            arguments.push_back(argument);
        }
        const Text16 line = JoinCommandLine(TextOf(arguments));
        ASSERT_EQ(SplitCommandLine(line.c_str()), arguments) << Show(arguments);
    }
}

// A real process: its arguments as the kernel has them, any bytes included; its own path, the
// first, in the backslash view, as the logic sees every path.
TEST(CommandLine, AProcessSeesItsArgumentsAsOneWindowsCommandLine)
{
    const std::vector<std::string> argv = {ProbePath(), "command-line", "--Restart", "a b",
                                           "say \"hi\"", "C:\\dir\\", "", "bad\xFF", "Ж/ж"};
    const ProcessOutput probe = RunAndCapture(argv);
    ASSERT_TRUE(probe.ran);
    std::u16string line;
    // A unit is four hex digits and a separator. The bound lets the last group go without its
    // separator: with 9 characters, i = 5 still passes, as 9 < 10.
    for (size_t i = 0; i + 4 < probe.out.size() + 1; i += 5)
        line += static_cast<char16_t>(std::stoul(probe.out.substr(i, 4), nullptr, 16));
    Arguments expected;
    for (const std::string& a : argv)
        expected.push_back(Std(expected.empty() ? WindowsPathOf(TextOf(a)) : Utf16ArgumentOf(TextOf(a))));
    EXPECT_EQ(SplitCommandLine(line.c_str()), expected) << Utf8Of(line.c_str());
    // Looks at the raw line, before any split: the switch must stand there unquoted between
    // blanks.
    EXPECT_NE(line.find(u" --Restart "), std::u16string::npos);
}

}  // namespace
