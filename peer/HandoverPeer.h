// The main program's side of the hand-over with the updater, for a main program to link. The
// rule both sides keep: the program that starts the other with "--Restart" owns the hand-over
// mutex until it ends; the program started with "--Restart" waits until the mutex is free.
//
//     if (StartedByUpdater()) WaitForUpdaterToEnd();   // first thing
//     ...
//     if (HandOverToUpdater(updaterPath)) return;      // then end soon
#pragma once

#include "SystemApi.h"

// Owns the hand-over mutex (waiting while another process owns it) and starts the updater at
// updaterPath with "--Restart". TRUE when the updater runs: the mutex then stays owned until this
// process ends, and the updater goes on only once it has. FALSE, with the last error set, when
// nothing was started; the mutex is then given back.
BOOL HandOverToUpdater(LPCWSTR updaterPath);

// Whether this program's command line holds "--Restart", that is, the updater started it.
bool StartedByUpdater();

// Returns once the hand-over mutex is free, that is, once the updater that started this program
// has ended. TRUE when it had to wait for that, FALSE when the mutex was free already.
BOOL WaitForUpdaterToEnd();
