// The updater's command-line switches.
#pragma once

#include "platform/system/SystemApi.h"

// Found anywhere in the command line's text, as the main program and its tests spell them.
bool HasTestMeSwitch();   // "--TestMe": end at once, doing nothing
bool HasRestartSwitch();  // "--Restart": wait for the hand-over before the update

// "--ConfirmWithin=<seconds>": keep the replaced files and watch the new main program for that
// many seconds (1 to a day), undoing the update when it ends unconfirmed. 0 without the switch,
// or with seconds that are no number in that range: then the update is one nobody confirms.
DWORD ConfirmWithinSeconds();

// For a person who runs the updater by hand: "--help", "-h" or "/?" prints the usage,
// "--version" the version of the program's version resource, each only as an argument of its
// own (never as part of a path: the install's may well hold "-h"). Prints to the console it was
// started from (ConsoleText.h) and returns true when one of them was given: the run then ends
// and touches nothing.
bool AnswerInformationSwitches();
