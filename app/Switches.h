// The updater's command-line switches, found anywhere in the command line's text.
#pragma once

bool HasTestMeSwitch();   // "--TestMe": end at once, doing nothing
bool HasRestartSwitch();  // "--Restart": wait for the hand-over before the update
