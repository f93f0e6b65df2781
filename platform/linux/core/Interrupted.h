// A Windows call is never cut short by a signal; a Linux one may fail with EINTR, and is then
// simply made again.
#pragma once

#include <cerrno>

// The result of call(), made again for as long as a signal interrupts it (-1 with EINTR).
template <class Call>
auto RetryInterrupted(Call call) -> decltype(call())
{
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR) return result;
    }
}
