// EnumResourceTypesW, EnumResourceNamesW, EnumResourceLanguagesW, in the order of a Windows
// image's resource directory: texts first (by their upper-case form), then numbers ascending;
// languages ascending. The walk runs on a copy of the module's index, so a callback may use the
// resource services itself.
#include <algorithm>
#include <string>
#include <vector>

#include "Errors.h"
#include "ResourceModule.h"

namespace {

std::u16string UpperAscii(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return text;
}

bool DirectoryOrder(const ResourceKey& a, const ResourceKey& b)
{
    if (a.isNumber != b.isNumber) return !a.isNumber;
    return a.isNumber ? a.number < b.number : UpperAscii(a.text) < UpperAscii(b.text);
}

bool SameKey(const ResourceKey& a, const ResourceKey& b)
{
    return !DirectoryOrder(a, b) && !DirectoryOrder(b, a);
}

std::vector<ResourceKey> Distinct(std::vector<ResourceKey> keys)
{
    std::stable_sort(keys.begin(), keys.end(), DirectoryOrder);
    keys.erase(std::unique(keys.begin(), keys.end(), SameKey), keys.end());
    return keys;
}

// The key as a lookup name: an integer resource, or the text (which lives in the key).
LPWSTR NameOf(ResourceKey& key)
{
    return key.isNumber ? MAKEINTRESOURCEW(key.number) : &key.text[0];
}

BOOL Stopped() { return FailWith(ERROR_RESOURCE_ENUM_USER_STOP); }

}  // namespace

BOOL EnumResourceTypesW(HMODULE module, ENUMRESTYPEPROCW callback, LONG_PTR param)
{
    std::vector<ResourceEntry> entries;
    if (!CopyResourceEntries(module, entries)) return FALSE;
    std::vector<ResourceKey> types;
    for (const ResourceEntry& entry : entries)
        types.push_back(entry.type);
    for (ResourceKey& type : Distinct(types))
        if (!callback(module, NameOf(type), param)) return Stopped();
    return TRUE;
}

BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW callback, LONG_PTR param)
{
    std::vector<ResourceEntry> entries;
    if (!CopyResourceEntries(module, entries)) return FALSE;
    std::vector<ResourceKey> names;
    for (const ResourceEntry& entry : entries)
        if (KeyMatches(entry.type, type)) names.push_back(entry.name);
    if (names.empty()) return FailWith(ERROR_RESOURCE_TYPE_NOT_FOUND);
    for (ResourceKey& name : Distinct(names))
        if (!callback(module, type, NameOf(name), param)) return Stopped();
    return TRUE;
}

BOOL EnumResourceLanguagesW(HMODULE module, LPCWSTR type, LPCWSTR name, ENUMRESLANGPROCW callback,
                            LONG_PTR param)
{
    std::vector<ResourceEntry> entries;
    if (!CopyResourceEntries(module, entries)) return FALSE;
    bool typeFound = false;
    std::vector<WORD> languages;
    for (const ResourceEntry& entry : entries) {
        if (!KeyMatches(entry.type, type)) continue;
        typeFound = true;
        if (KeyMatches(entry.name, name)) languages.push_back(entry.language);
    }
    if (languages.empty())
        return FailWith(typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    std::sort(languages.begin(), languages.end());
    languages.erase(std::unique(languages.begin(), languages.end()), languages.end());
    for (WORD language : languages)
        if (!callback(module, type, name, language, param)) return Stopped();
    return TRUE;
}
