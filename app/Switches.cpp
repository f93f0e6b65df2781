#include "app/Switches.h"

#include "AfxString.h"

namespace {

// A plain substring search of the whole command line: case-sensitive, with no regard to word
// boundaries or quoting, so the switch counts wherever its text appears.
bool CommandLineContains(LPCWSTR switchText)
{
    const CString commandLine(GetCommandLineW());
    return commandLine.Find(switchText) != -1;
}

}  // namespace

bool HasTestMeSwitch() { return CommandLineContains(TEXT("--TestMe")); }
bool HasRestartSwitch() { return CommandLineContains(TEXT("--Restart")); }
