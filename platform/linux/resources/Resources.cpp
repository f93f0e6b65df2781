// The resource services on modules made of .res bytes: the running program's embedded .res and
// the modules of LoadResourceModule (contract: ResourcesApi.h). A resource handle is the address
// of its entry in the module's index, checked against that index before it is followed.
#include <cstring>
#include <memory>

#include "platform/linux/core/Array.h"
#include "platform/linux/core/Errors.h"
#include "platform/linux/core/ProcessWide.h"
#include "platform/linux/core/Threads.h"
#include "platform/linux/resources/ResourceFormat.h"
#include "platform/linux/resources/ResourceLanguages.h"
#include "platform/linux/resources/ResourceModules.h"
#include "platform/linux/resources/ResourcesApi.h"

// The program's .res, placed by the resource library it links; weak, so that a program without
// one is a module without resources rather than a link error.
extern "C" const BYTE norbe_resources_begin[] __attribute__((weak));
extern "C" const BYTE norbe_resources_end[] __attribute__((weak));

namespace {

struct ModuleResources {
    std::unique_ptr<DWORD[]> storage;  // a copy of the bytes, DWORD-aligned like image data
    Array<ResourceEntry> entries;

    bool Holds(const ResourceEntry* entry) const
    {
        const auto address = reinterpret_cast<uintptr_t>(entry);
        const auto first = reinterpret_cast<uintptr_t>(entries.data());
        return address >= first && address - first < entries.size() * sizeof(ResourceEntry) &&
               (address - first) % sizeof(ResourceEntry) == 0;
    }
};

// Every live module. Each call holds the lock while it walks a module, so that no module goes
// in the middle of a lookup.
struct ModuleRegistry {
    Lock lock;
    Array<ModuleResources*> modules;
    ModuleResources program;

    ModuleRegistry()
    {
        const BYTE* begin = norbe_resources_begin;
        const BYTE* end = norbe_resources_end;
        if (begin && end > begin)
            ReadResourceEntries(begin, static_cast<size_t>(end - begin), program.entries);
        modules.push_back(&program);
    }

    // The module behind a handle (null: the program's), or null with last error 6.
    ModuleResources* Find(HMODULE handle)
    {
        if (!handle) return &program;
        auto* module = reinterpret_cast<ModuleResources*>(handle);
        if (PositionOf(module) != kNowhere) return module;
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }

    static constexpr size_t kNowhere = static_cast<size_t>(-1);
    size_t PositionOf(const ModuleResources* module) const
    {
        for (size_t i = 0; i < modules.size(); ++i)
            if (modules[i] == module) return i;
        return kNowhere;
    }
};

ModuleRegistry& Registry() { return ProcessWide<ModuleRegistry>(); }

void (*g_moduleEnded)(HMODULE module) = nullptr;

HMODULE HandleOf(ModuleResources* module) { return reinterpret_cast<HMODULE>(module); }

const ResourceEntry* FindEntry(const ModuleResources& module, LPCWSTR type, LPCWSTR name,
                               WORD language)
{
    if (module.entries.empty()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    Array<const ResourceEntry*> named;
    bool typeFound = false;
    for (const ResourceEntry& entry : module.entries) {
        if (!KeyMatches(entry.type, type)) continue;
        typeFound = true;
        if (KeyMatches(entry.name, name)) named.push_back(&entry);
    }
    if (named.empty()) {
        SetLastError(typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    for (WORD candidate : LanguagesToTry(language))
        for (const ResourceEntry* entry : named)
            if (entry->language == candidate) return entry;
    if (IsNeutralLookup(language)) return named[0];
    SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
    return nullptr;
}

// The entry behind a resource handle of this module, or null (last error set).
const ResourceEntry* EntryOf(ModuleRegistry& registry, HMODULE handle, HRSRC resource)
{
    ModuleResources* module = registry.Find(handle);
    if (!module) return nullptr;
    const auto* entry = reinterpret_cast<const ResourceEntry*>(resource);
    if (!entry || !module->Holds(entry)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return entry;
}

}  // namespace

HMODULE GetModuleHandleW(LPCWSTR name)
{
    // The program is the only module of the process: it has no libraries to look up by name.
    if (name) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return HandleOf(&Registry().program);
}

HMODULE LoadResourceModule(const void* bytes, size_t size)
{
    auto module = std::make_unique<ModuleResources>();
    module->storage.reset(new DWORD[size / sizeof(DWORD) + 1]);
    if (bytes && size) std::memcpy(module->storage.get(), bytes, size);
    const auto* copy = reinterpret_cast<const BYTE*>(module->storage.get());
    if (!bytes || !ReadResourceEntries(copy, size, module->entries)) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    ModuleRegistry& registry = Registry();
    Locked guard(registry.lock);
    registry.modules.push_back(module.get());
    return HandleOf(module.release());
}

BOOL FreeResourceModule(HMODULE handle)
{
    ModuleRegistry& registry = Registry();
    std::unique_ptr<ModuleResources> module;
    {
        Locked guard(registry.lock);
        ModuleResources* found = handle ? registry.Find(handle) : nullptr;
        if (!found || found == &registry.program) return FailWith(ERROR_INVALID_HANDLE);
        registry.modules.erase(registry.PositionOf(found));
        module.reset(found);
    }
    // The module's memory stays until what others keep for it is gone, so no new module can
    // take its address and be mistaken for it meanwhile.
    if (g_moduleEnded) g_moduleEnded(handle);
    return TRUE;
}

void CallWhenModulesEnd(void (*ended)(HMODULE module)) { g_moduleEnded = ended; }

bool CopyResourceEntries(HMODULE handle, Array<ResourceEntry>& entries)
{
    ModuleRegistry& registry = Registry();
    Locked guard(registry.lock);
    ModuleResources* module = registry.Find(handle);
    if (!module) return false;
    if (module->entries.empty()) return FailWith(ERROR_RESOURCE_DATA_NOT_FOUND);
    entries = module->entries;
    return true;
}

HRSRC FindResourceExW(HMODULE handle, LPCWSTR type, LPCWSTR name, WORD language)
{
    ModuleRegistry& registry = Registry();
    Locked guard(registry.lock);
    ModuleResources* module = registry.Find(handle);
    if (!module) return nullptr;
    const ResourceEntry* entry = FindEntry(*module, type, name, language);
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(entry));
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    return FindResourceExW(module, type, name, kLanguageNeutral);
}

HGLOBAL LoadResource(HMODULE handle, HRSRC resource)
{
    ModuleRegistry& registry = Registry();
    Locked guard(registry.lock);
    const ResourceEntry* entry = EntryOf(registry, handle, resource);
    return entry ? const_cast<BYTE*>(entry->data) : nullptr;
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE handle, HRSRC resource)
{
    ModuleRegistry& registry = Registry();
    Locked guard(registry.lock);
    const ResourceEntry* entry = EntryOf(registry, handle, resource);
    return entry ? entry->size : 0;
}
