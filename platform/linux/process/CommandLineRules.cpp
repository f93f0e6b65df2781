#include "platform/linux/process/CommandLineRules.h"
#include "platform/linux/process/ProcessApi.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

bool NeedsQuotes(const Text16& argument)
{
    if (argument.empty()) return true;
    for (char16_t c : argument)
        if (IsBlank(c) || c == u'"') return true;
    return false;
}

// The program name takes no escapes: quotes only group. A quote in it cannot be expressed (no
// Windows file name holds one), so it is left out rather than let it swallow what follows.
void AppendProgramName(Text16& line, const Text16& program)
{
    Text16 name;
    for (char16_t c : program)
        if (c != u'"') name += c;
    if (!NeedsQuotes(name)) {
        line += name;
        return;
    }
    line += u'"';
    line += name;
    line += u'"';
}

// Backslashes are literal unless a quote follows them, so only those runs are doubled (and one
// more escapes the quote itself); the closing quote counts as following the trailing run.
void AppendArgument(Text16& line, const Text16& argument)
{
    if (!NeedsQuotes(argument)) {
        line += argument;
        return;
    }
    line += u'"';
    size_t backslashes = 0;
    for (char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            line.append(2 * backslashes + 1, u'\\');
        } else {
            line.append(backslashes, u'\\');
        }
        line += c;
        backslashes = 0;
    }
    line.append(2 * backslashes, u'\\');
    line += u'"';
}

// The program: up to the first blank or tab outside quotes; the quotes themselves are dropped.
Text16 ReadProgramName(LPCWSTR& p)
{
    Text16 program;
    bool inQuotes = false;
    for (; *p && (inQuotes || !IsBlank(*p)); ++p) {
        if (*p == u'"')
            inQuotes = !inQuotes;
        else
            program += *p;
    }
    return program;
}

// One argument by the run time's rules: 2N backslashes and a quote give N backslashes and a
// quote that opens or closes a quoted part; 2N+1 give N backslashes and a literal quote; other
// backslashes are literal; inside a quoted part "" is a literal quote.
Text16 ReadArgument(LPCWSTR& p)
{
    Text16 argument;
    bool inQuotes = false;
    while (*p && (inQuotes || !IsBlank(*p))) {
        if (*p == u'\\') {
            size_t backslashes = 0;
            for (; *p == u'\\'; ++p) ++backslashes;
            if (*p != u'"') {
                argument.append(backslashes, u'\\');
                continue;
            }
            argument.append(backslashes / 2, u'\\');
            if (backslashes % 2) {
                argument += u'"';
                ++p;
            }
            continue;
        }
        if (*p == u'"') {
            if (inQuotes && p[1] == u'"') {
                argument += u'"';
                p += 2;
            } else {
                inQuotes = !inQuotes;
                ++p;
            }
            continue;
        }
        argument += *p++;
    }
    return argument;
}

void SkipBlanks(LPCWSTR& p)
{
    while (IsBlank(*p)) ++p;
}

}  // namespace

Text16 JoinCommandLine(const Array<Text16>& arguments)
{
    Text16 line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i == 0) {
            AppendProgramName(line, arguments[0]);
            continue;
        }
        line += u' ';
        AppendArgument(line, arguments[i]);
    }
    return line;
}

Array<Text16> SplitCommandLine(LPCWSTR commandLine)
{
    Array<Text16> arguments;
    if (!commandLine || !*commandLine) return arguments;
    LPCWSTR p = commandLine;
    arguments.push_back(ReadProgramName(p));
    for (SkipBlanks(p); *p; SkipBlanks(p)) arguments.push_back(ReadArgument(p));
    return arguments;
}
