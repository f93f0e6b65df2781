/*
 * Supplies the Linux errno values that the hand-over library's tests expect.
 */
#include "SystemCodes.h"

#include <cerrno>

const SystemCodes kSystemCodes = {EINVAL, ENOENT, ENOENT, 123456789};
