// The name of a copy in progress beside its destination (FileMove.cpp): hidden, and no name an
// install holds.
#pragma once

constexpr char kMoveTemporaryPrefix[] = ".norbe-move-";
