/* The main program's side of the hand-over with norbe, the updater.
 *
 * Both programs keep one rule: the program that starts the other with "--Restart" owns the
 * hand-over mutex until it ends; the program started with "--Restart" waits until the mutex is
 * free before it goes on. A main program therefore does, first thing:
 *
 *     if (norbe_started_by_updater()) norbe_wait_for_updater();
 *
 * and, to update, once its new files are staged in the update directory:
 *
 *     if (norbe_hand_over_to_updater("/opt/telmaro/update/norbe")) return 0;   // end soon
 *     fprintf(stderr, "no update: error %ld\n", norbe_last_error());
 *
 * The calls are meant for the program's main thread; they keep no state but the one mutex
 * held for the updater. On Linux they speak the named-mutex protocol of named-mutex.md (in
 * share/doc/norbe/ of the package); on Windows they use the system's named mutex. Plain C,
 * usable from C and C++.
 *
 * Error codes: a call that fails leaves the system's code where the system keeps it (errno on
 * Linux, GetLastError() on Windows) and also in norbe_last_error(), which the next call of
 * this library overwrites (0 after a call that did not fail).
 */
#ifndef NORBE_HANDOVER_H
#define NORBE_HANDOVER_H

#ifdef _WIN32
#include <stddef.h> /* wchar_t */
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Nonzero when this process's arguments (its program name aside) hold "--Restart", that is,
 * when the updater started it. Linux reads them from /proc/self/cmdline; where that cannot be
 * read the result is 0 and norbe_last_error() says why. */
int norbe_started_by_updater(void);

/* Returns once the hand-over mutex is free, that is, once the updater that started this
 * program has ended (an updater killed on the way counts as ended). Nonzero when it had to
 * wait, 0 when the mutex was free already or could not be opened (then norbe_last_error() is
 * nonzero, and there is nothing this program could wait for). No time limit. */
int norbe_wait_for_updater(void);

/* Owns the hand-over mutex, waiting while another process owns it, and starts the updater at
 * updater_path (UTF-8; relative paths are taken from the current directory) with the one
 * argument "--Restart". Nonzero when the updater runs: the mutex then stays owned until this
 * process ends, and the updater starts its work only once it has, so end soon. The updater
 * inherits none of this process's handles, nor on Linux any descriptor beyond 0 to 2 (a
 * listening socket, say, stays free for the relaunched program), and on Linux it starts with
 * no signal blocked and every signal at its default action.
 * 0 when nothing was started: the mutex is given back and norbe_last_error() holds the cause
 * (for a path that is not UTF-8 on Windows, ERROR_NO_UNICODE_TRANSLATION).
 * On Linux, a child this process forks afterwards without an exec shares the mutex: the
 * updater then waits for that child too. */
int norbe_hand_over_to_updater(const char *updater_path);

#ifdef _WIN32
/* The same with a UTF-16 path. */
int norbe_hand_over_to_updater_w(const wchar_t *updater_path);
#endif

/* The system's error code of the last call of this library in this process: an errno value on
 * Linux, a Windows error code on Windows; 0 when that call did not fail. */
long norbe_last_error(void);

#ifdef __cplusplus
}
#endif

#endif
