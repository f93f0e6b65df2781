// First phase of the update: delete the old main executable and start the update log afresh.
#pragma once

void RemoveOldProgram();
