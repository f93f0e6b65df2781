// Command lines: any text splits without harm, and a split line joined again splits the same;
// any list of arguments survives a join and a split unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "ReferenceUtf.h"
#include "platform/linux/process/CommandLineRules.h"
#include "tests/support/linux/StdText.h"

namespace {

// Arguments from text: separated by NUL, which no argument can hold.
std::vector<std::u16string> ArgumentsOf(const std::u16string& text)
{
    std::vector<std::u16string> arguments(1);
    for (char16_t c : text) {
        if (c == 0)
            arguments.emplace_back();
        else
            arguments.back() += c;
    }
    return arguments;
}

// What the join can keep of a program name: a quote has no escape there, and no file name holds
// one.
std::u16string WithoutQuotes(std::u16string text)
{
    std::u16string kept;
    for (char16_t c : text)
        if (c != u'"') kept += c;
    return kept;
}

void CheckSplitOfAnyLine(const std::u16string& text)
{
    const std::u16string line = text.substr(0, text.find(u'\0'));
    const std::vector<std::u16string> arguments = Std(SplitCommandLine(line.c_str()));
    FUZZ_CHECK(line.empty() == arguments.empty(), "a line has arguments unless it is empty");
    for (const std::u16string& argument : arguments)
        FUZZ_CHECK(argument.find(u'\0') == std::u16string::npos, "no argument holds a NUL");
    if (!arguments.empty())
        FUZZ_CHECK(arguments[0].find(u'"') == std::u16string::npos,
                   "the program name comes without quotes");

    const std::u16string joined = Std(JoinCommandLine(TextOf(arguments)));
    FUZZ_CHECK(Std(SplitCommandLine(joined.c_str())) == arguments,
               "a re-joined line splits the same");
}

void CheckJoinOfAnyArguments(const std::u16string& text)
{
    std::vector<std::u16string> arguments = ArgumentsOf(text);
    const std::u16string joined = Std(JoinCommandLine(TextOf(arguments)));
    FUZZ_CHECK(joined.find(u'\0') == std::u16string::npos, "a joined line holds no NUL");
    arguments[0] = WithoutQuotes(arguments[0]);
    FUZZ_CHECK(Std(SplitCommandLine(joined.c_str())) == arguments, "joined arguments split back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::u16string text =
        reference::TextOfBytes(std::string(reinterpret_cast<const char*>(data), size));
    CheckSplitOfAnyLine(text);
    CheckJoinOfAnyArguments(text);
    return 0;
}
