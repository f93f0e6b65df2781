// The arguments main was given. The entry point hands them over, so that the command line is
// made from them rather than read back from the kernel (an open and reads of /proc at every
// start, a fair share of what the updater's start costs beyond a C program's). A program with a
// main of its own (a test) hands none, and its command line comes from /proc/self/cmdline.
#pragma once

// Before the first GetCommandLineW; the texts must stay (main's argv does).
void KeepOwnArguments(int count, char** arguments);
