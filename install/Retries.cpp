#include "install/Retries.h"

namespace {

// Counted in the delays asked for, not by a clock, so that a loaded machine does not eat it.
DWORD g_dwRetryBudgetLeft = kRetryBudgetMilliseconds;

}  // namespace

bool WaitBeforeRetry(int attempt)
{
    if (g_dwRetryBudgetLeft == 0) return false;
    const DWORD wanted = 50u * static_cast<DWORD>(attempt) * static_cast<DWORD>(attempt);
    const DWORD delay = wanted < g_dwRetryBudgetLeft ? wanted : g_dwRetryBudgetLeft;
    g_dwRetryBudgetLeft -= delay;
    Sleep(delay);
    return true;
}
