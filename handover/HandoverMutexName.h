// What the updater and the main program must spell alike for the hand-over: the mutex's name and
// the switch that starts the main program waiting for it.
#pragma once

#include "platform/system/SystemApi.h"

inline constexpr WCHAR kHandoverMutexName[] = TEXT("4C736DFA-312B-4944-A020-09F04C4EF343");

// The switch that tells a started program to wait for the hand-over.
inline constexpr WCHAR kRestartSwitch[] = TEXT("--Restart");
