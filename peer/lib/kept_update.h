/* What the keep folder of the update directory says of an update that waits for its main
 * program's confirmation (HandoverContract.h names the folder and its files). */
#ifndef NORBE_KEPT_UPDATE_H
#define NORBE_KEPT_UPDATE_H

#include <stdbool.h>

struct norbe_kept_state {
    bool unfinished;  /* being applied, or being undone: a run of the updater finishes it */
    bool watching;    /* applied, its main program watched for its confirmation */
    bool confirmed;   /* the main program confirmed it */
    bool rolled_back; /* the staged files are a set that was rolled back */
};

/* Whether an update waits in the update folder, from whether it holds staged files: a set that
 * was rolled back waits only for an explicit hand-over; an unfinished update, and one watched
 * but never confirmed (its watch was cut short), wait for the next run. */
bool norbe_internal_update_waits(bool has_staged_files, const struct norbe_kept_state *kept);

#endif
