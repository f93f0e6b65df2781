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
 * The hand-over calls are meant for the program's main thread; they keep no state but the one
 * mutex held for the updater and each thread's last error. On Linux they speak the named-mutex protocol of named-mutex.md (in
 * share/doc/norbe/ of the package); on Windows they use the system's named mutex. Plain C,
 * usable from C and C++.
 *
 * A program started normally (not by the updater) asks first whether an earlier update was cut
 * short, its update directory still holding staged files, and if so hands over again:
 *
 *     else if (norbe_update_pending(updater) && norbe_hand_over_to_updater(updater)) return 0;
 *
 * An update can be made to undo itself when its new version does not run: hand over with
 * norbe_hand_over_with_rollback(updater, seconds) in place of norbe_hand_over_to_updater, and
 * have the new version call norbe_confirm_update() once it runs well (docs/integration.md).
 *
 * Error codes: a call that fails leaves the system's code where the system keeps it (errno on
 * Linux, GetLastError() on Windows) and also in norbe_last_error(), which the next call of
 * this library in the same thread overwrites (0 after a call that did not fail); each thread
 * has its own. norbe_error_text() gives the system's description of a code. The codes met
 * most (others of the system's may come):
 *
 *   Linux   EINVAL        a null path
 *           ENOENT        an empty path; no file or directory at the path
 *           EACCES        the updater is not executable, or its folder cannot be read; or the
 *                         runtime directory ($XDG_RUNTIME_DIR, else /tmp/named-mutex-<uid>)
 *                         is not the user's own with mode 0700
 *           ENOEXEC       the updater is no program of this system
 *           ENAMETOOLONG  the runtime directory's path is too long
 *   Windows 2, 3          ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND: no updater at the path
 *           5             ERROR_ACCESS_DENIED: the updater may not be run, or the hand-over
 *                         mutex belongs to another user or session
 *           8             ERROR_NOT_ENOUGH_MEMORY
 *           87            ERROR_INVALID_PARAMETER: a null or empty path
 *           193           ERROR_BAD_EXE_FORMAT: the updater is no program of this system
 *           1113          ERROR_NO_UNICODE_TRANSLATION: a path that is not UTF-8
 */
#ifndef NORBE_HANDOVER_H
#define NORBE_HANDOVER_H

#include <stddef.h> /* size_t, wchar_t */

#include "norbe/version.h"

/* The library's functions; nothing else of it is visible outside. */
#if defined(_WIN32) && defined(NORBE_SHARED_LIBRARY)
#ifdef NORBE_BUILDING_LIBRARY
#define NORBE_API __declspec(dllexport)
#else
#define NORBE_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define NORBE_API __attribute__((visibility("default")))
#else
#define NORBE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The library's version, NORBE_VERSION_STRING of the build it comes from ("1.0.3.5"): with a
 * shared library it may differ from the header's. */
NORBE_API const char *norbe_version(void);

/* Nonzero when this process's arguments (its program name aside) hold "--Restart", that is,
 * when the updater started it. Linux reads them from /proc/self/cmdline; where that cannot be
 * read the result is 0 and norbe_last_error() says why. */
NORBE_API int norbe_started_by_updater(void);

/* Returns once the hand-over mutex is free, that is, once the updater that started this
 * program has ended (an updater killed on the way counts as ended). Nonzero when it had to
 * wait, 0 when the mutex was free already or could not be opened (then norbe_last_error() is
 * nonzero, and there is nothing this program could wait for). No time limit. */
NORBE_API int norbe_wait_for_updater(void);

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
NORBE_API int norbe_hand_over_to_updater(const char *updater_path);

#ifdef _WIN32
/* The same with a UTF-16 path. */
NORBE_API int norbe_hand_over_to_updater_w(const wchar_t *updater_path);
#endif

/* The hand-over of norbe_hand_over_to_updater, same results and errors, for an update that the
 * new main program is to confirm: the updater is started with "--Restart" and
 * "--ConfirmWithin=<seconds>". It keeps every installed file that the update replaces, relaunches
 * the new main program with "--Restart" as always and, once that program runs (the tray icon is
 * gone, the hand-over mutex free), watches it for confirm_within_seconds: confirmed
 * (norbe_confirm_update) or still running at the window's end, the update stands and the kept
 * files go; ended without confirming, the update is undone (every replaced file back, the
 * update's files back in the update folder), logged with its exit code, and the old main program
 * relaunched with "--Restart". That staged set is then applied again only on an explicit
 * hand-over: norbe_update_pending() does not report it. A hand-over by the new main program with
 * its next update staged, during the window, counts as its confirmation.
 * confirm_within_seconds must be 1 to 86400 (a day); else nothing is started and the error is
 * EINVAL (Linux) or ERROR_INVALID_PARAMETER, 87 (Windows). */
NORBE_API int norbe_hand_over_with_rollback(const char *updater_path,
                                            unsigned confirm_within_seconds);

#ifdef _WIN32
/* The same with a UTF-16 path. */
NORBE_API int norbe_hand_over_with_rollback_w(const wchar_t *updater_path,
                                              unsigned confirm_within_seconds);
#endif

/* Confirms the update that the updater watches this program for: 1 when there was one (now
 * confirmed, durably, so the update stands whatever happens next), 0 when there was none
 * (norbe_last_error() 0) or the confirmation could not be written (norbe_last_error() says why).
 * Found from this program's own executable: the install folder that holds it, and its update
 * folder. Call it once the new version has shown that it runs, at every start (it is cheap and
 * answers 0 when nothing waits). */
NORBE_API int norbe_confirm_update(void);

/* Nonzero when the folder of the updater at updater_path (UTF-8, as for the hand-over) holds a
 * file that the updater would move into the install: any entry but sub-directories (on Linux
 * also links to directories) and the updater itself. That is, an update was staged and not yet
 * applied, or was cut short: hand over again. 0 when there is none; also 0 when the folder
 * cannot be read, with norbe_last_error() set (ENOENT, ERROR_PATH_NOT_FOUND: there is no update
 * folder, so nothing waits). Any thread may call it. Of an update to be confirmed: nonzero also
 * while one was cut short, being applied or undone, or watched but never confirmed (the watch
 * then resumes); 0 for a staged set that was rolled back (hand over explicitly to apply it
 * again). */
NORBE_API int norbe_update_pending(const char *updater_path);

#ifdef _WIN32
/* The same with a UTF-16 path. */
NORBE_API int norbe_update_pending_w(const wchar_t *updater_path);
#endif

/* The system's error code of the last call of this library in this thread: an errno value on
 * Linux, a Windows error code on Windows; 0 when that call did not fail. */
NORBE_API long norbe_last_error(void);

/* The system's description of code (an errno value on Linux, a Windows error code on Windows)
 * in UTF-8, written to buffer and always ended by a zero byte when size is not 0; a code the
 * system has no text for reads "error <code>". Returns the length of the whole description,
 * so a result of size or more means it was cut short. Any thread may call it, and it leaves
 * norbe_last_error() as it was:
 *
 *     char text[256];
 *     norbe_error_text(norbe_last_error(), text, sizeof text);
 */
NORBE_API size_t norbe_error_text(long code, char *buffer, size_t size);

#ifdef __cplusplus
}
#endif

#endif
