// What another program holds for a moment is tried again, within bounds. An attempt that fails
// for a reason that may clear by itself (MomentaryFailure.h) is made again after a growing
// delay, 50 ms × the attempt's number squared, from one budget of waiting for the whole run, so
// that a file held for good costs the update seconds, not forever, and many held files cost no
// more than one. Every other failure is final at once.
#pragma once

#include "platform/services/MomentaryFailure.h"

// The run's whole budget of waiting, in milliseconds: as long as the first eleven delays.
constexpr DWORD kRetryBudgetMilliseconds = 20000;

// Waits before attempt number attempt (1 for the first retry), as long as the budget allows;
// false, without waiting, once it is spent.
bool WaitBeforeRetry(int attempt);

// Makes attempt (a callable giving 0 on success or the system's error code) until it succeeds,
// fails in a way that momentary (a predicate of the error) does not excuse, or the budget is
// spent; its last result.
template <class Attempt, class Momentary>
DWORD RetryWhile(Attempt attempt, Momentary momentary)
{
    DWORD error = attempt();
    for (int retry = 1; error != 0 && momentary(error); ++retry) {
        if (!WaitBeforeRetry(retry)) break;
        error = attempt();
    }
    return error;
}

// For an attempt that puts a file at destination, which tells a momentary failure from a
// lasting one.
template <class Attempt>
DWORD RetryWhileMomentary(Attempt attempt, LPCWSTR destination)
{
    return RetryWhile(
        attempt, [destination](DWORD error) { return IsMomentaryFailure(error, destination); });
}

// For an open that another program's open may refuse: only a sharing or lock violation passes.
template <class Attempt>
DWORD RetryWhileShared(Attempt attempt)
{
    return RetryWhile(attempt, [](DWORD error) {
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    });
}
