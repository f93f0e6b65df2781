#include "start_updater.h"

#include <signal.h>
#include <spawn.h>
#include <stdbool.h>

#include "contract/HandoverContract.h"

extern char **environ;

/* The updater starts as a fresh program would: no signal blocked or ignored because this
 * program happened to block or ignore it. */
static void reset_signals(posix_spawnattr_t *attributes)
{
    sigset_t none;
    sigset_t every;
    sigemptyset(&none);
    sigemptyset(&every);
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP) sigaddset(&every, signal);
    posix_spawnattr_setsigmask(attributes, &none);
    posix_spawnattr_setsigdefault(attributes, &every);
    posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

/* Nothing beyond the standard descriptors: a socket or file left open here must not stay
 * busy in the updater while the relaunched program wants it back. */
static void close_inherited_descriptors(posix_spawn_file_actions_t *actions)
{
#ifdef NORBE_HAVE_SPAWN_CLOSEFROM
    posix_spawn_file_actions_addclosefrom_np(actions, 3);
#else
    (void)actions;
#endif
}

int norbe_internal_start_updater(const char *path, const char *extra)
{
    char restart[] = NORBE_RESTART_SWITCH;
    char *const arguments[] = {(char *)path, restart, (char *)extra, NULL};
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
    reset_signals(&attributes);
    close_inherited_descriptors(&actions);
    pid_t updater;
    /* glibc's spawn reports a failed exec here, so 0 means the updater's image runs. */
    const int error = posix_spawn(&updater, path, &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error;
}
