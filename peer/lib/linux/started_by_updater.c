#include <errno.h>
#include <fcntl.h>
#include <stdbool.h>
#include <string.h>
#include <unistd.h>

#include "contract/HandoverContract.h"
#include "last_error.h"
#include "norbe/handover.h"

/* The arguments as the kernel keeps them, each ended by a zero byte; the program name is the
 * first. Read in pieces: the list has no size limit of its own. */
static const char ARGUMENTS_FILE[] = "/proc/self/cmdline";
static const char RESTART[] = NORBE_RESTART_SWITCH;

static const size_t RESTART_LENGTH = sizeof RESTART - 1;

int norbe_started_by_updater(void)
{
    const int fd = open(ARGUMENTS_FILE, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return norbe_internal_outcome(0, errno);
    /* Each argument is compared with "--Restart" as its bytes come, across reads. */
    bool in_program_name = true;
    size_t length = 0;
    bool same = true;
    bool found = false;
    char buffer[4096];
    ssize_t got = 0;
    while (!found && ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))) {
        for (ssize_t i = 0; i < got && !found; ++i) {
            if (buffer[i] != '\0') {
                same = same && length < RESTART_LENGTH && buffer[i] == RESTART[length];
                ++length;
                continue;
            }
            found = !in_program_name && same && length == RESTART_LENGTH;
            in_program_name = false;
            length = 0;
            same = true;
        }
    }
    const int error = got < 0 ? errno : 0;
    close(fd);
    /* A program that rewrote its arguments may have left the last one unterminated. */
    found = found || (!in_program_name && same && length == RESTART_LENGTH);
    return norbe_internal_outcome(found, error);
}
