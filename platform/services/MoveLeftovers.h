// What a move across file systems leaves when it is killed half-way: its copy under a temporary
// name beside the destination (ReplacingMove.h). Such a copy is never the only one, since the
// source goes only once the copy has taken its final name; so the next run removes it.
#pragma once

#include "platform/system/SystemApi.h"

// Removes every temporary copy of a move that directory holds. Another updater's copy in
// progress is no matter: one updater at a time works on an install.
void RemoveMoveLeftovers(LPCWSTR directory);
