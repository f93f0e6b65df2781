// A point in time to the second, and its local broken-down form.
#pragma once

#include <ctime>

#include "platform/system/SystemApi.h"

#undef GetCurrentTime  // an old Windows macro for GetTickCount

class CTime {
public:
    explicit CTime(time_t seconds = 0) : m_time(seconds) {}
    static CTime GetCurrentTime() { return CTime(std::time(nullptr)); }
    time_t GetTime() const { return m_time; }

    // Fills out with the local time (tm_mon from 0, tm_year from 1900); null on failure.
    struct tm* GetLocalTm(struct tm* out) const;

private:
    time_t m_time;
};

// The per-system conversion behind GetLocalTm: thread-safe, true on success.
bool ToLocalTime(time_t seconds, struct tm* out);
