#ifndef NORBE_START_UPDATER_H
#define NORBE_START_UPDATER_H

/* Starts the program at path with the arguments {path, "--Restart"}, and extra after them when
 * it is not NULL, and lets it go: 0 once it runs, otherwise the errno value of why it could not
 * be started (nothing was started). */
int norbe_internal_start_updater(const char *path, const char *extra);

#endif
