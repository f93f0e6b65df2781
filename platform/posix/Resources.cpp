// The resource services on modules made of .res bytes: the running program's embedded .res and
// the modules of LoadResourceModule. An HRSRC names an entry of its module's index; the data it
// leads to lives as long as the module, as on Windows.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "Errors.h"
#include "ResourceFormat.h"
#include "ResourceModule.h"
#include "SharedIcons.h"

// The program's .res, placed by the resource library it links; weak, so that a program without
// one is a module without resources rather than a link error.
extern "C" const BYTE norbe_resources_begin[] __attribute__((weak));
extern "C" const BYTE norbe_resources_end[] __attribute__((weak));

namespace {

constexpr WORD kLanguageNeutral = 0x0000;
constexpr WORD kEnglishUnitedStates = 0x0409;
constexpr WORD kSublanguageDefault = 0x01;

WORD PrimaryLanguageOf(WORD language) { return language & 0x3FF; }

struct ResourceModule {
    std::unique_ptr<DWORD[]> storage;  // a copy of the bytes, DWORD-aligned like image data
    std::vector<ResourceEntry> entries;

    bool Holds(const ResourceEntry* entry) const
    {
        const auto address = reinterpret_cast<uintptr_t>(entry);
        const auto first = reinterpret_cast<uintptr_t>(entries.data());
        return address >= first && address - first < entries.size() * sizeof(ResourceEntry) &&
               (address - first) % sizeof(ResourceEntry) == 0;
    }
};

// Every live module; the lock also keeps a module alive while a lookup walks it.
struct ModuleRegistry {
    std::mutex lock;
    std::vector<ResourceModule*> modules;
    ResourceModule program;

    ModuleRegistry()
    {
        const BYTE* begin = norbe_resources_begin;
        const BYTE* end = norbe_resources_end;
        if (begin && end > begin)
            ReadResourceEntries(begin, static_cast<size_t>(end - begin), program.entries);
        modules.push_back(&program);
    }

    // The module behind a handle (null: the program), or null for a handle that is none.
    ResourceModule* Find(HMODULE handle)
    {
        if (!handle) return &program;
        auto* module = reinterpret_cast<ResourceModule*>(handle);
        return std::find(modules.begin(), modules.end(), module) != modules.end() ? module
                                                                                   : nullptr;
    }
};

ModuleRegistry& Registry()
{
    static ModuleRegistry registry;
    return registry;
}

HMODULE HandleOf(ResourceModule* module) { return reinterpret_cast<HMODULE>(module); }

// The language of the user's messages locale as a Windows language id (default sublanguage),
// or neutral when the locale names none we know ("C", "POSIX", unset).
WORD UserLanguage()
{
    static const WORD language = [] {
        const char* locale = nullptr;
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            locale = std::getenv(variable);
            if (locale && *locale) break;
        }
        if (!locale) return kLanguageNeutral;
        static const struct {
            char code[3];
            WORD primary;
        } kPrimaryLanguages[] = {
            {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
            {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C},
            {"he", 0x0D}, {"hu", 0x0E}, {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
            {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18},
            {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sq", 0x1C}, {"sv", 0x1D}, {"th", 0x1E},
            {"tr", 0x1F}, {"id", 0x21}, {"uk", 0x22}, {"be", 0x23}, {"sl", 0x24}, {"et", 0x25},
            {"lv", 0x26}, {"lt", 0x27}, {"vi", 0x2A}, {"kk", 0x3F},
        };
        for (const auto& known : kPrimaryLanguages)
            if (std::strncmp(locale, known.code, 2) == 0 &&
                (locale[2] == 0 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@'))
                return static_cast<WORD>(kSublanguageDefault << 10 | known.primary);
        return kLanguageNeutral;
    }();
    return language;
}

WCHAR UpperAscii(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 32) : c; }

// A lookup name as Windows takes it: an integer resource, "#123" for 123, else a text compared
// without regard to (ASCII) letter case, as resource compilers store names upper-cased.
bool KeyMatches(const ResourceKey& key, LPCWSTR wanted)
{
    if (IS_INTRESOURCE(wanted)) return key.isNumber && key.number == LOWORD(reinterpret_cast<ULONG_PTR>(wanted));
    if (wanted[0] == u'#') {
        unsigned long number = 0;
        const WCHAR* digit = wanted + 1;
        for (; *digit >= u'0' && *digit <= u'9' && number <= 0xFFFF; ++digit)
            number = number * 10 + static_cast<unsigned long>(*digit - u'0');
        if (*digit == 0 && digit != wanted + 1 && number <= 0xFFFF)
            return key.isNumber && key.number == number;
    }
    if (key.isNumber) return false;
    size_t i = 0;
    for (; i < key.text.size() && wanted[i]; ++i)
        if (UpperAscii(key.text[i]) != UpperAscii(wanted[i])) return false;
    return i == key.text.size() && wanted[i] == 0;
}

// The languages to try, best first, for a lookup in this language. A neutral request takes the
// resource in whatever language it exists: neutral, the user's, English, then the first found.
std::vector<WORD> LanguagesToTry(WORD language)
{
    std::vector<WORD> order{language, PrimaryLanguageOf(language), kLanguageNeutral};
    if (PrimaryLanguageOf(language) == kLanguageNeutral) {
        const WORD user = UserLanguage();
        if (user != kLanguageNeutral) {
            order.push_back(user);
            order.push_back(PrimaryLanguageOf(user));
        }
        order.push_back(kEnglishUnitedStates);
    }
    return order;
}

const ResourceEntry* FindEntry(const ResourceModule& module, LPCWSTR type, LPCWSTR name,
                               WORD language)
{
    std::vector<const ResourceEntry*> named;
    bool typeFound = false;
    for (const ResourceEntry& entry : module.entries) {
        if (!KeyMatches(entry.type, type)) continue;
        typeFound = true;
        if (KeyMatches(entry.name, name)) named.push_back(&entry);
    }
    if (module.entries.empty()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    if (named.empty()) {
        SetLastError(typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    for (WORD candidate : LanguagesToTry(language))
        for (const ResourceEntry* entry : named)
            if (entry->language == candidate) return entry;
    if (PrimaryLanguageOf(language) == kLanguageNeutral) return named.front();
    SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
    return nullptr;
}

// The entry behind a resource handle of this module, or null (last error set).
const ResourceEntry* EntryOf(ModuleRegistry& registry, HMODULE handle, HRSRC resource)
{
    ResourceModule* module = registry.Find(handle);
    const auto* entry = reinterpret_cast<const ResourceEntry*>(resource);
    if (!module || !entry || !module->Holds(entry)) {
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
    auto module = std::make_unique<ResourceModule>();
    module->storage.reset(new DWORD[size / sizeof(DWORD) + 1]);
    if (size) std::memcpy(module->storage.get(), bytes, size);
    if (!ReadResourceEntries(reinterpret_cast<const BYTE*>(module->storage.get()), size,
                             module->entries)) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    ModuleRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.modules.push_back(module.get());
    return HandleOf(module.release());
}

BOOL FreeResourceModule(HMODULE handle)
{
    ModuleRegistry& registry = Registry();
    std::unique_ptr<ResourceModule> module;
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        ResourceModule* found = handle ? registry.Find(handle) : nullptr;
        if (!found || found == &registry.program) return FailWith(ERROR_INVALID_HANDLE);
        registry.modules.erase(std::find(registry.modules.begin(), registry.modules.end(), found));
        module.reset(found);
    }
    ReleaseSharedIcons(handle);
    return TRUE;
}

HRSRC FindResourceExW(HMODULE handle, LPCWSTR type, LPCWSTR name, WORD language)
{
    ModuleRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    ResourceModule* module = registry.Find(handle);
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!type || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(FindEntry(*module, type, name, language)));
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    return FindResourceExW(module, type, name, kLanguageNeutral);
}

HGLOBAL LoadResource(HMODULE handle, HRSRC resource)
{
    ModuleRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    const ResourceEntry* entry = EntryOf(registry, handle, resource);
    return entry ? const_cast<BYTE*>(entry->data) : nullptr;
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE handle, HRSRC resource)
{
    ModuleRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    const ResourceEntry* entry = EntryOf(registry, handle, resource);
    return entry ? entry->size : 0;
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size)
{
    if (!buffer || size < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Strings live in blocks of sixteen, each a length-prefixed text; block n holds ids
    // 16(n-1) to 16n-1.
    HRSRC block = FindResourceW(instance, MAKEINTRESOURCEW(LOWORD(id) / 16 + 1), RT_STRING);
    if (!block) return 0;
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, block)));
    const size_t blockLength = SizeofResource(instance, block) / sizeof(WCHAR);
    size_t offset = 0;  // in WCHARs
    WORD length = 0;
    bool found = false;
    for (UINT index = 0; offset < blockLength && !found; ++index) {
        std::memcpy(&length, data + offset * sizeof(WCHAR), sizeof length);
        if (length > blockLength - offset - 1) break;  // runs past the block: the rest is unreadable
        found = index == (id & 15);
        if (!found) offset += 1 + length;
    }
    if (!found) length = 0;
    const WCHAR* text =
        length ? reinterpret_cast<const WCHAR*>(data + (offset + 1) * sizeof(WCHAR)) : nullptr;
    if (size == 0) {
        // A size of 0 asks for a read-only pointer to the text itself (it has no NUL).
        *reinterpret_cast<const WCHAR**>(buffer) = text;
        if (!length) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return length;
    }
    const int copied = std::min<int>(length, size - 1);
    if (copied > 0) std::memcpy(buffer, text, static_cast<size_t>(copied) * sizeof(WCHAR));
    buffer[copied] = 0;
    // An empty slot of an existing block is a string that does not exist.
    if (length == 0) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return copied;
}
