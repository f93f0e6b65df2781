/*
 * Chooses the module for resource lookups from one process-wide setting, falling back to the
 * running module.
 */
#include "platform/classlib/AfxResource.h"

namespace {
// Null means no module is set; passing null to AfxSetResourceHandle therefore restores the running
// module.
HINSTANCE g_resourceModule = nullptr;
}

HINSTANCE AfxGetInstanceHandle() { return GetModuleHandleW(nullptr); }

HINSTANCE AfxGetResourceHandle()
{
    return g_resourceModule ? g_resourceModule : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE module) { g_resourceModule = module; }

HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type)
{
    HINSTANCE module = AfxGetResourceHandle();
    if (FindResourceW(module, name, type)) return module;
    return AfxGetInstanceHandle();
}
