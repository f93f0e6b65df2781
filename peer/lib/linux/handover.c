/* The main program's side of the hand-over on Linux. */
#include "norbe/handover.h"

#include <errno.h>
#include <stdbool.h>
#include <stdio.h>
#include <unistd.h>

#include "contract/HandoverContract.h"
#include "handover_mutex.h"
#include "last_error.h"
#include "start_updater.h"

/* The mutex while this process owns it for the updater. It is never closed: the end of the
 * process is what lets the updater go on, so that it finds the main program gone and its
 * files no longer in use. */
static int g_held_for_updater = -1;

int norbe_wait_for_updater(void)
{
    /* This process hands over already: the one it would wait for is itself. */
    if (g_held_for_updater >= 0) return norbe_internal_outcome(0, 0);
    bool existed = false;
    const int fd = norbe_internal_open_handover_mutex(&existed);
    if (fd < 0) return norbe_internal_outcome(0, errno);
    bool waited = false;
    if (existed && norbe_internal_own_mutex(fd, true) != 0) {
        waited = true;
        norbe_internal_own_mutex(fd, false);
    }
    /* An updater that ended without giving the mutex back freed it all the same. */
    close(fd);
    return norbe_internal_outcome(waited, 0);
}

static int hand_over(const char *updater_path, const char *extra)
{
    if (!updater_path) return norbe_internal_outcome(0, errno = EINVAL);
    if (!*updater_path) return norbe_internal_outcome(0, errno = ENOENT);
    const bool opened_here = g_held_for_updater < 0;
    bool existed = false;
    const int fd = opened_here ? norbe_internal_open_handover_mutex(&existed) : g_held_for_updater;
    if (fd < 0) return norbe_internal_outcome(0, errno);
    /* Owned also when it exists already: an updater or another instance may still be ending. */
    if (norbe_internal_own_mutex(fd, false) != 0) {
        const int error = errno;
        if (opened_here) close(fd);
        return norbe_internal_outcome(0, errno = error);
    }
    const int error = norbe_internal_start_updater(updater_path, extra);
    if (error != 0) {
        if (opened_here) close(fd); /* gives the ownership back with the mutex */
        return norbe_internal_outcome(0, errno = error);
    }
    g_held_for_updater = fd;
    return norbe_internal_outcome(1, 0);
}

int norbe_hand_over_to_updater(const char *updater_path) { return hand_over(updater_path, NULL); }

int norbe_hand_over_with_rollback(const char *updater_path, unsigned confirm_within_seconds)
{
    if (confirm_within_seconds == 0 || confirm_within_seconds > NORBE_CONFIRM_WITHIN_MOST)
        return norbe_internal_outcome(0, errno = EINVAL);
    char extra[sizeof NORBE_CONFIRM_WITHIN_SWITCH + 16];
    snprintf(extra, sizeof extra, "%s%u", NORBE_CONFIRM_WITHIN_SWITCH, confirm_within_seconds);
    return hand_over(updater_path, extra);
}
