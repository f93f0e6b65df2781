// Modules whose resources come from compiled resource (.res) bytes. The running program is one:
// GetModuleHandleW(nullptr) names the .res embedded in it (the very file windres made for the
// Windows build). Tests make others from .res bytes of their choice; FindResourceW, LoadStringW,
// LoadIconW and LoadMenuW take these handles like any module's.
#pragma once

#include <cstddef>

#include "platform/linux/resources/ResourcesApi.h"
#include "platform/linux/core/Array.h"
#include "platform/linux/resources/ResourceFormat.h"

// A module holding a copy of the .res bytes; null when they are not a well-formed .res (last
// error ERROR_BAD_EXE_FORMAT, as for a file that is no module).
HMODULE LoadResourceModule(const void* bytes, size_t size);
// Ends a module from LoadResourceModule: its resources, and the icons loaded from it, go with
// it. FALSE (last error ERROR_INVALID_HANDLE) for any other handle.
BOOL FreeResourceModule(HMODULE module);
// Has ended called with each module that FreeResourceModule ends, while its handle can still
// name no other module: for what is kept per module elsewhere (the shared icons). One listener,
// set before any module can end, that is before main: a call in the initializer of a
// namespace-scope variable.
void CallWhenModulesEnd(void (*ended)(HMODULE module));

// A copy of a module's index (null: the program's), for walks that call out and so must not
// hold the modules' lock. False with the last error set for a handle that is no module (6) or a
// module without resources (1812).
bool CopyResourceEntries(HMODULE module, Array<ResourceEntry>& entries);

// Owner of a module made from .res bytes.
class ResourceModuleOwner {
public:
    ResourceModuleOwner(const void* bytes, size_t size)
        : m_module(LoadResourceModule(bytes, size))
    {
    }
    ~ResourceModuleOwner()
    {
        if (m_module) FreeResourceModule(m_module);
    }
    ResourceModuleOwner(const ResourceModuleOwner&) = delete;
    ResourceModuleOwner& operator=(const ResourceModuleOwner&) = delete;

    HMODULE Get() const { return m_module; }  // null when the bytes were refused

private:
    HMODULE m_module;
};
