// EnumResourceTypesW, EnumResourceNamesW, EnumResourceLanguagesW (contract: ResourcesApi.h). The
// walk runs on a copy of the module's index, so that the modules' lock is not held while a
// callback runs.
#include <algorithm>
#include <utility>

#include "platform/linux/core/Array.h"
#include "platform/linux/core/Errors.h"
#include "platform/linux/core/Text.h"
#include "platform/linux/resources/ResourceModules.h"
#include "platform/linux/resources/ResourcesApi.h"

namespace {

char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Whether a's upper-case form sorts before b's, unit by unit.
bool UpperAsciiBefore(const Text16& a, const Text16& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return UpperAscii(a[i]) < UpperAscii(b[i]);
    return a.size() < b.size();
}

bool DirectoryOrder(const ResourceKey& a, const ResourceKey& b)
{
    if (a.isNumber != b.isNumber) return !a.isNumber;
    return a.isNumber ? a.number < b.number : UpperAsciiBefore(a.text, b.text);
}

bool SameKey(const ResourceKey& a, const ResourceKey& b)
{
    return !DirectoryOrder(a, b) && !DirectoryOrder(b, a);
}

// The keys in directory order, each once: of keys the directory takes as one, the first in the
// file. The keys lie in one array of entries, so their addresses are the file's order.
Array<ResourceKey*> Distinct(Array<ResourceKey*> keys)
{
    std::sort(keys.begin(), keys.end(), [](const ResourceKey* a, const ResourceKey* b) {
        return DirectoryOrder(*a, *b) || (!DirectoryOrder(*b, *a) && a < b);
    });
    ResourceKey** end = std::unique(keys.begin(), keys.end(),
                                    [](const ResourceKey* a, const ResourceKey* b) {
                                        return SameKey(*a, *b);
                                    });
    keys.resize(static_cast<size_t>(end - keys.begin()));
    return keys;
}

// The key as a lookup name: an integer resource, or the text (which lives in the key).
LPWSTR NameOf(ResourceKey& key)
{
    return key.isNumber ? MAKEINTRESOURCEW(key.number) : key.text.data();
}

BOOL Stopped() { return FailWith(ERROR_RESOURCE_ENUM_USER_STOP); }

}  // namespace

BOOL EnumResourceTypesW(HMODULE module, ENUMRESTYPEPROCW callback, LONG_PTR param)
{
    Array<ResourceEntry> entries;
    if (!CopyResourceEntries(module, entries)) return FALSE;
    Array<ResourceKey*> types;
    for (ResourceEntry& entry : entries)
        types.push_back(&entry.type);
    for (ResourceKey* type : Distinct(std::move(types)))
        if (!callback(module, NameOf(*type), param)) return Stopped();
    return TRUE;
}

BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW callback, LONG_PTR param)
{
    Array<ResourceEntry> entries;
    if (!CopyResourceEntries(module, entries)) return FALSE;
    Array<ResourceKey*> names;
    for (ResourceEntry& entry : entries)
        if (KeyMatches(entry.type, type)) names.push_back(&entry.name);
    if (names.empty()) return FailWith(ERROR_RESOURCE_TYPE_NOT_FOUND);
    for (ResourceKey* name : Distinct(std::move(names)))
        if (!callback(module, type, NameOf(*name), param)) return Stopped();
    return TRUE;
}

BOOL EnumResourceLanguagesW(HMODULE module, LPCWSTR type, LPCWSTR name, ENUMRESLANGPROCW callback,
                            LONG_PTR param)
{
    Array<ResourceEntry> entries;
    if (!CopyResourceEntries(module, entries)) return FALSE;
    bool typeFound = false;
    Array<WORD> languages;
    for (const ResourceEntry& entry : entries) {
        if (!KeyMatches(entry.type, type)) continue;
        typeFound = true;
        if (KeyMatches(entry.name, name)) languages.push_back(entry.language);
    }
    if (languages.empty())
        return FailWith(typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    std::sort(languages.begin(), languages.end());
    languages.resize(static_cast<size_t>(std::unique(languages.begin(), languages.end()) -
                                         languages.begin()));
    for (WORD language : languages)
        if (!callback(module, type, name, language, param)) return Stopped();
    return TRUE;
}
