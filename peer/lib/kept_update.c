/*
 * Unfinished or unconfirmed work outranks the rollback mark, which silences only staged files.
 */
#include "kept_update.h"

bool norbe_internal_update_waits(bool has_staged_files, const struct norbe_kept_state *kept)
{
    if (kept->unfinished) return true;
    if (kept->watching && !kept->confirmed) return true;
    return has_staged_files && !kept->rolled_back;
}
