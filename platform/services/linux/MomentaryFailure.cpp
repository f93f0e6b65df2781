/*
 * Judges by the error code alone; the destination is not looked at.
 */
#include "platform/services/MomentaryFailure.h"

bool IsMomentaryFailure(DWORD error, LPCWSTR)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}
