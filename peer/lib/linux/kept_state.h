#ifndef NORBE_KEPT_STATE_H
#define NORBE_KEPT_STATE_H

#include "kept_update.h"

/* The state of the keep folder of the update folder open at update_folder; all false when there
 * is none. */
void norbe_internal_read_kept_state(int update_folder, struct norbe_kept_state *state);

#endif
