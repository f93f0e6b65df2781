// The system services the updater calls, by their Windows names and with Windows semantics,
// implemented for Linux: each group's header, in the layers' order (core lowest, tray highest),
// core's beginning with the Windows base types (core/WindowsTypes.h). Each group's header opens
// with its contract (what it emulates, what it relies on, what callers may depend on) and ends
// with what only the tests call, if anything. Text is UTF-16 (WCHAR is char16_t); paths use
// backslashes.
// Every call sets the thread's last-error code as Windows would (core/CoreApi.h).
#pragma once

// ---- the groups, in the layers' order (which sorting would lose) ---------------------------
// clang-format off
#include "platform/linux/core/CoreApi.h"
#include "platform/linux/text/TextApi.h"
#include "platform/linux/files/FilesApi.h"
#include "platform/linux/process/ProcessApi.h"
#include "platform/linux/mutex/MutexApi.h"
#include "platform/linux/resources/ResourcesApi.h"
#include "platform/linux/gui/GuiApi.h"
#include "platform/linux/tray/TrayApi.h"
// clang-format on
