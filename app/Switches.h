// The updater's command-line switches.
#pragma once

// Found anywhere in the command line's text, as the main program and its tests spell them.
bool HasTestMeSwitch();   // "--TestMe": end at once, doing nothing
bool HasRestartSwitch();  // "--Restart": wait for the hand-over before the update

// For a person who runs the updater by hand: "--help", "-h" or "/?" prints the usage,
// "--version" the version of the program's version resource, each only as an argument of its
// own (never as part of a path: the install's may well hold "-h"). Prints to the console it was
// started from (ConsoleText.h) and returns true when one of them was given: the run then ends
// and touches nothing.
bool AnswerInformationSwitches();
