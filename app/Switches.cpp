#include "app/Switches.h"

#include "app/ProgramVersion.h"
#include "handover/HandoverMutexName.h"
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
