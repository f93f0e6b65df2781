// Where the program's resources come from: the running module, unless a resource module has been
// set in its place (tests use that to offer resources the program itself does not carry).
#pragma once

#include "platform/system/SystemApi.h"

HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);

// The module that holds a resource of this name and type: the resource module when it has one,
// else the running module (whose lookup then fails in the caller, as it should).
HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type);
