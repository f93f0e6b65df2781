#include "app/Switches.h"

#include "AfxProgram.h"
#include "handover/HandoverMutexName.h"

// Plain substring searches of the whole command line, so a switch counts wherever its text
// appears.
bool HasTestMeSwitch() { return CommandLineContains(TEXT("--TestMe")); }
bool HasRestartSwitch() { return CommandLineContains(kRestartSwitch); }
