/* A main program on the hand-over library that is also its own updater, for the library's
 * tests:
 *   probe hand-over <updater>   hands over with a descriptor left inheritable, SIGUSR1 blocked
 *                               and SIGUSR2 ignored; on failure waits for the updater as a
 *                               relaunched program would (which must not find the mutex still
 *                               held) and ends with 10 + the error code, on success with 0
 *   <path> --Restart            (started as the updater) writes <path>.report: its descriptors
 *                               and the blocked and ignored signals of /proc/self/status */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <norbe/handover.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int hand_over(const char *updater)
{
    if (open("/dev/null", O_RDONLY) < 0) return 2; /* inheritable, as far as exec goes */
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigprocmask(SIG_BLOCK, &blocked, NULL);
    signal(SIGUSR2, SIG_IGN);
    if (norbe_hand_over_to_updater(updater)) return 0;
    const int error = errno;
    if (norbe_last_error() != error) return 3;
    norbe_wait_for_updater();
    return 10 + error;
}

static void write_descriptors(FILE *report)
{
    DIR *listing = opendir("/proc/self/fd");
    if (!listing) return;
    fprintf(report, "fds=");
    const char *separator = "";
    for (struct dirent *entry; (entry = readdir(listing)) != NULL;) {
        const int fd = atoi(entry->d_name);
        if (entry->d_name[0] == '.' || fd == dirfd(listing) || fd == fileno(report)) continue;
        fprintf(report, "%s%d", separator, fd);
        separator = ",";
    }
    fprintf(report, "\n");
    closedir(listing);
}

static void write_signals(FILE *report)
{
    FILE *status = fopen("/proc/self/status", "r");
    if (!status) return;
    char line[256];
    while (fgets(line, sizeof line, status))
        if (strncmp(line, "SigBlk:", 7) == 0 || strncmp(line, "SigIgn:", 7) == 0)
            fputs(line, report);
    fclose(status);
}

static int report(const char *self)
{
    char path[4096];
    snprintf(path, sizeof path, "%s.report", self);
    char partial[4096 + 8];
    snprintf(partial, sizeof partial, "%s.part", path);
    FILE *report = fopen(partial, "w");
    if (!report) return 2;
    write_descriptors(report);
    write_signals(report);
    fclose(report);
    return rename(partial, path) == 0 ? 0 : 2; /* whole or not at all, for the reader */
}

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "hand-over") == 0) return hand_over(argv[2]);
    if (argc == 2 && strcmp(argv[1], "--Restart") == 0) return report(argv[0]);
    return 2;
}
