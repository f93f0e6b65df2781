/* The main program of the rollback benchmark: started by the updater, it waits for the hand-over
 * and then confirms its update and ends, or ends at once with 3 (a version that crashes), as
 * NORBE_BENCH_MAIN says ("confirm" or "crash"). */
#include <norbe/handover.h>
#include <stdlib.h>
#include <string.h>

int main(void)
{
    const char *behaviour = getenv("NORBE_BENCH_MAIN");
    if (behaviour && strcmp(behaviour, "crash") == 0) return 3;
    if (norbe_started_by_updater()) norbe_wait_for_updater();
    norbe_confirm_update();
    return 0;
}
