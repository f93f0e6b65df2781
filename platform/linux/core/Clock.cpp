// Waiting and the millisecond count, on the monotonic clock (contract: CoreApi.h).
#include <ctime>

#include "platform/linux/core/CoreApi.h"

void Sleep(DWORD milliseconds)
{
    timespec delay = {static_cast<time_t>(milliseconds / 1000),
                      static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&delay, &delay) != 0) {
    }
}

DWORD GetTickCount()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<DWORD>(now.tv_sec * 1000u + now.tv_nsec / 1000000);
}
