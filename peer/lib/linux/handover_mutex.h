/* The hand-over mutex as the Linux named-mutex protocol lays it out (docs/named-mutex.md): a
 * lock file in the user's private runtime directory, whose bytes carry OFD locks. */
#ifndef NORBE_HANDOVER_MUTEX_H
#define NORBE_HANDOVER_MUTEX_H

#include <stdbool.h>

/* Creates or opens the mutex: the descriptor (close-on-exec), holding the mutex open, with
 * *existed telling whether some other description had it open already; -1 with errno set on
 * failure. Closing the descriptor closes the mutex and gives back any ownership. */
int norbe_internal_open_handover_mutex(bool *existed);

/* Owns the mutex through fd: waits while another description owns it, unless try_only, which
 * fails with EAGAIN instead. 0 once owned, -1 with errno set otherwise. */
int norbe_internal_own_mutex(int fd, bool try_only);

/* Gives back the ownership taken through fd. */
void norbe_internal_release_mutex(int fd);

#endif
