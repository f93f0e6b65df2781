#include "install/DurabilityBarriers.h"

#include "install/InstallContents.h"
#include "install/InstallPaths.h"
#include "platform/services/Durability.h"

// Failures go unrecorded, as every failure outside the deletion and the moves does: the update
// goes on either way, no worse off than without the barrier.
void MakeStagedFilesDurable()
{
    const CInstallPaths paths = DeriveInstallPaths();
    if (paths.updateDirectory.IsEmpty() || !HasStagedFiles(paths)) return;
    MakeFilesDurable(paths.updateDirectory);
}

void MakePromotedFilesDurable()
{
    const CInstallPaths paths = DeriveInstallPaths();
    if (paths.installDirectory.IsEmpty()) return;
    MakeEntriesDurable(paths.installDirectory);
}
