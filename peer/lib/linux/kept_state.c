/*
 * Tests for marker files in the keep folder, relative to an already open folder descriptor.
 * Existence alone sets each flag; the files are not opened or read.
 */
#include "kept_state.h"

#include <fcntl.h>
#include <unistd.h>

#include "contract/HandoverContract.h"

static bool holds(int update_folder, const char *name)
{
    /* The link itself is tested, so a dangling one counts as present; any failure reads as absent. */
    return faccessat(update_folder, name, F_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

void norbe_internal_read_kept_state(int update_folder, struct norbe_kept_state *state)
{
    state->unfinished = holds(update_folder, NORBE_KEEP_FOLDER "/" NORBE_APPLYING_STATE_FILE) ||
                        holds(update_folder, NORBE_KEEP_FOLDER "/" NORBE_UNDOING_STATE_FILE);
    state->watching = holds(update_folder, NORBE_KEEP_FOLDER "/" NORBE_WATCH_STATE_FILE);
    state->confirmed = holds(update_folder, NORBE_KEEP_FOLDER "/" NORBE_CONFIRMATION_FILE);
    state->rolled_back = holds(update_folder, NORBE_KEEP_FOLDER "/" NORBE_ROLLED_BACK_FILE);
}
