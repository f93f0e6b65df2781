/* The code behind norbe_last_error(), kept by every call of the library. */
#ifndef NORBE_LAST_ERROR_H
#define NORBE_LAST_ERROR_H

/* Records code as the outcome of the current call and returns result, so that a call can end
 * with "return norbe_internal_outcome(0, errno);". */
int norbe_internal_outcome(int result, long code);

#endif
