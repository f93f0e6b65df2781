#include "app/Switches.h"

#include "app/ProgramVersion.h"
#include "contract/HandoverNames.h"
#include "platform/classlib/Programs.h"
#include "platform/services/ConsoleText.h"

namespace {

const WCHAR kUsage[] = TEXT(
    "Usage: norbe [--Restart]\n"
    "\n"
    "The updater of Telmaro.exe. A copy of it in <install>/update/, started there by the main\n"
    "program, moves every file of update/ but itself and sub-directories into <install>/,\n"
    "records each step in <install>/update_telmaro.log and starts <install>/Telmaro.exe\n"
    "--Restart again. Started anywhere else (where neither <install>/ nor update/ holds a\n"
    "Telmaro.exe), it touches nothing.\n"
    "\n"
    "  --Restart       first wait until the program that started it has ended\n"
    "  --ConfirmWithin=<seconds>\n"
    "                  keep the replaced files until the new Telmaro.exe confirms the update\n"
    "                  within that many seconds; undo the update if it ends unconfirmed\n"
    "  --TestMe        end at once\n"
    "  --help, -h, /?  print this text and end\n"
    "  --version       print the version and end\n");

bool IsBlank(WCHAR c) { return c == TEXT(' ') || c == TEXT('\t'); }

// Past the program name, by the rule Windows splits it with: up to the closing double quote
// when it begins with one, else up to the first blank or tab.
LPCWSTR AfterProgramName(LPCWSTR line)
{
    if (*line == TEXT('"')) {
        ++line;
        while (*line && *line != TEXT('"'))
            ++line;
        return *line ? line + 1 : line;
    }
    while (*line && !IsBlank(*line))
        ++line;
    return line;
}

// Whether word stands among the arguments as one of its own: between blanks, tabs, double
// quotes or the ends of the line.
bool HasArgument(LPCWSTR word)
{
    const CString arguments(AfterProgramName(GetCommandLineW()));
    const int length = CString(word).GetLength();
    for (int at = arguments.Find(word); at != -1; at = arguments.Find(word, at + 1)) {
        const WCHAR before = at == 0 ? TEXT(' ') : arguments.GetAt(at - 1);
        const WCHAR after =
            at + length < arguments.GetLength() ? arguments.GetAt(at + length) : TEXT(' ');
        if ((IsBlank(before) || before == TEXT('"')) && (IsBlank(after) || after == TEXT('"')))
            return true;
    }
    return false;
}

}  // namespace

// Plain substring searches of the whole command line, so a switch counts wherever its text
// appears.
bool HasTestMeSwitch() { return CommandLineContains(TEXT("--TestMe")); }
bool HasRestartSwitch() { return CommandLineContains(kRestartSwitch); }

DWORD ConfirmWithinSeconds()
{
    const CString line(GetCommandLineW());
    const int at = line.Find(kConfirmWithinSwitch);
    if (at == -1) return 0;
    DWORD seconds = 0;
    int digits = 0;
    for (int i = at + WideLength(kConfirmWithinSwitch); i < line.GetLength(); ++i, ++digits) {
        const WCHAR digit = line.GetAt(i);
        if (digit < TEXT('0') || digit > TEXT('9')) break;
        if (digits == 6) return 0;  // more than a day in any case
        seconds = seconds * 10 + static_cast<DWORD>(digit - TEXT('0'));
    }
    return seconds <= NORBE_CONFIRM_WITHIN_MOST ? seconds : 0;
}

bool AnswerInformationSwitches()
{
    if (HasArgument(TEXT("--help")) || HasArgument(TEXT("-h")) || HasArgument(TEXT("/?"))) {
        WriteToStartingConsole(kUsage);
        return true;
    }
    if (HasArgument(TEXT("--version"))) {
        WriteToStartingConsole(ProgramVersionText());
        return true;
    }
    return false;
}
