// First phase of the update: delete the old main executable, when the update brings a new one,
// and start the update log afresh.
#pragma once

void RemoveOldProgram();
