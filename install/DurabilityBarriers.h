// The two barriers of an update against a power loss: the staged files on disk before anything
// is deleted, and the install directory's new entries on disk before the main program is told.
#pragma once

void MakeStagedFilesDurable();
void MakePromotedFilesDurable();
