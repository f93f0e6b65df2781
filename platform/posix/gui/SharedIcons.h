// Icons from LoadIconW are shared, as Windows shares them: one per module and group icon, living
// as long as the module. A module that goes releases its icons with this.
#pragma once

#include "SystemApi.h"

void ReleaseSharedIcons(HMODULE module);
