/* A main program from outside norbe's tree, on nothing but the installed hand-over library.
 * It records what it does in consumer.log in the current directory (which the updater and the
 * program it relaunches inherit):
 *   Telmaro.exe --update <updater> <staged file>   hands over, stays a moment, then records
 *                                                   whether the staged file is still staged
 *   Telmaro.exe --Restart                           (the updater's relaunch) waits, records */
#include <norbe/handover.h>

#include <stdio.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
static void stay_a_moment(void) { Sleep(300); }
#else
#include <time.h>
static void stay_a_moment(void)
{
    const struct timespec moment = {0, 300 * 1000 * 1000};
    nanosleep(&moment, NULL);
}
#endif

int main(int argc, char **argv)
{
    FILE *record = fopen("consumer.log", "ab");
    if (!record) return 2;
    if (norbe_started_by_updater()) {
        norbe_wait_for_updater();
        fprintf(record, "relaunched\n");
    }
    int exit_code = 0;
    if (argc == 4 && strcmp(argv[1], "--update") == 0) {
        if (norbe_hand_over_to_updater(argv[2])) {
            /* The updater must not touch the files while this program still runs. */
            stay_a_moment();
            FILE *staged = fopen(argv[3], "rb");
            fprintf(record, "handed-over staged=%d\n", staged != NULL);
            if (staged) fclose(staged);
        } else {
            fprintf(record, "hand-over-failed error=%ld\n", norbe_last_error());
            exit_code = 1;
        }
    }
    fclose(record);
    return exit_code;
}
