/*
 * Converts the stored time into the caller's buffer through ToLocalTime.
 */
#include "platform/classlib/AfxTime.h"

struct tm* CTime::GetLocalTm(struct tm* out) const
{
    return ToLocalTime(m_time, out) ? out : nullptr;
}
