// The hand-over's names in the updater's text type (HandoverContract.h spells them for both
// programs).
#pragma once

#include "contract/HandoverContract.h"
#include "platform/system/SystemApi.h"

inline constexpr WCHAR kHandoverMutexName[] = TEXT(NORBE_HANDOVER_MUTEX_NAME);

// The switch that tells a started program to wait for the hand-over.
inline constexpr WCHAR kRestartSwitch[] = TEXT(NORBE_RESTART_SWITCH);

// The switch that asks for an update the new main program confirms, and its folder's names.
inline constexpr WCHAR kConfirmWithinSwitch[] = TEXT(NORBE_CONFIRM_WITHIN_SWITCH);
inline constexpr WCHAR kKeepFolderName[] = TEXT(NORBE_KEEP_FOLDER);
inline constexpr WCHAR kApplyingStateName[] = TEXT(NORBE_APPLYING_STATE_FILE);
inline constexpr WCHAR kWatchStateName[] = TEXT(NORBE_WATCH_STATE_FILE);
inline constexpr WCHAR kUndoingStateName[] = TEXT(NORBE_UNDOING_STATE_FILE);
inline constexpr WCHAR kConfirmationName[] = TEXT(NORBE_CONFIRMATION_FILE);
inline constexpr WCHAR kRolledBackName[] = TEXT(NORBE_ROLLED_BACK_FILE);
