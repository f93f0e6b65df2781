// LoadIconW on the layer's modules (contract: GuiApi.h): a group icon's directory names its
// images; the chosen one is decoded into an IconImage, and the handle is that decoded image.
#include <cstdlib>
#include <memory>

#include "platform/linux/core/Array.h"
#include "platform/linux/core/Errors.h"
#include "platform/linux/core/ProcessWide.h"
#include "platform/linux/core/Threads.h"
#include "platform/linux/gui/GuiApi.h"
#include "platform/linux/gui/IconBitmap.h"
#include "platform/linux/gui/IconImage.h"
#include "platform/linux/resources/ResourceModules.h"

namespace {

constexpr int kSystemIconSize = 32;           // SM_CXICON and SM_CYICON
constexpr int kDisplayBitsPerPixel = 32;      // a true-colour display
constexpr size_t kDirectoryHeaderLength = 6;  // GRPICONDIR: reserved, type, count
constexpr size_t kDirectoryEntryLength = 14;  // GRPICONDIRENTRY
constexpr WORD kIconType = 1;

struct SharedIcon {
    HMODULE module;
    HRSRC group;
    IconImage image;
};

struct IconRegistry {
    Lock lock;
    Array<std::unique_ptr<SharedIcon>> icons;

    SharedIcon* Find(HICON handle)
    {
        for (auto& icon : icons)
            if (reinterpret_cast<HICON>(&icon->image) == handle) return icon.get();
        return nullptr;
    }
};

IconRegistry& Registry() { return ProcessWide<IconRegistry>(); }

HICON HandleOf(SharedIcon& icon) { return reinterpret_cast<HICON>(&icon.image); }

struct DirectoryEntry {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    WORD iconId = 0;
};

// The images a group icon lists; false for a directory that does not fit its bytes.
bool ReadDirectory(const BYTE* bytes, DWORD size, Array<DirectoryEntry>& entries)
{
    if (!bytes || size < kDirectoryHeaderLength) return false;
    const auto word = [bytes](size_t at) {
        return static_cast<WORD>(bytes[at] | bytes[at + 1] << 8);
    };
    const WORD count = word(4);
    if (word(0) != 0 || word(2) != kIconType || count == 0) return false;
    if ((size - kDirectoryHeaderLength) / kDirectoryEntryLength < count) return false;
    for (size_t i = 0; i < count; ++i) {
        const BYTE* entry = bytes + kDirectoryHeaderLength + i * kDirectoryEntryLength;
        DirectoryEntry image;
        image.width = entry[0] ? entry[0] : 256;
        image.height = entry[1] ? entry[1] : 256;
        const int colours = entry[2];
        image.bitsPerPixel = entry[6] | entry[7] << 8;
        if (image.bitsPerPixel == 0)  // older directories give only the colour count
            image.bitsPerPixel = colours == 2 ? 1 : colours == 16 ? 4 : 8;
        image.iconId = static_cast<WORD>(entry[12] | entry[13] << 8);
        entries.push_back(image);
    }
    return true;
}

// As Windows picks: the image nearest the wanted size, then the one whose depth is nearest the
// display's; the first of equals.
const DirectoryEntry& BestImage(const Array<DirectoryEntry>& entries)
{
    const DirectoryEntry* best = &entries[0];
    const auto sizeDistance = [](const DirectoryEntry& e) {
        return std::abs(e.width - kSystemIconSize) + std::abs(e.height - kSystemIconSize);
    };
    const auto depthDistance = [](const DirectoryEntry& e) {
        return std::abs(kDisplayBitsPerPixel - e.bitsPerPixel);
    };
    for (const DirectoryEntry& entry : entries) {
        const int bySize = sizeDistance(entry) - sizeDistance(*best);
        if (bySize < 0 || (bySize == 0 && depthDistance(entry) < depthDistance(*best)))
            best = &entry;
    }
    return *best;
}

const BYTE* ResourceBytes(HMODULE module, HRSRC resource, DWORD& size)
{
    size = SizeofResource(module, resource);
    return static_cast<const BYTE*>(LockResource(LoadResource(module, resource)));
}

// Decodes the group's chosen image; last error set when it fails.
bool LoadGroupImage(HMODULE module, HRSRC group, IconImage& image)
{
    DWORD size = 0;
    const BYTE* directoryBytes = ResourceBytes(module, group, size);
    Array<DirectoryEntry> entries;
    if (!ReadDirectory(directoryBytes, size, entries)) return FailWith(ERROR_INVALID_DATA);

    HRSRC icon = FindResourceW(module, MAKEINTRESOURCEW(BestImage(entries).iconId), RT_ICON);
    if (!icon) return false;
    const BYTE* bitmap = ResourceBytes(module, icon, size);
    if (!DecodeIconBitmap(bitmap, size, image)) return FailWith(ERROR_INVALID_DATA);
    return true;
}

// Icons from LoadIconW are shared, as Windows shares them: one per module and group icon, living
// as long as the module.
void ReleaseSharedIcons(HMODULE module)
{
    IconRegistry& registry = Registry();
    Locked guard(registry.lock);
    auto& icons = registry.icons;
    for (size_t i = icons.size(); i-- > 0;)
        if (icons[i]->module == module) icons.erase(i);
}

const bool g_iconsEndWithModules = (CallWhenModulesEnd(&ReleaseSharedIcons), true);

}  // namespace

HICON LoadIconW(HINSTANCE module, LPCWSTR name)
{
    // A null module asks for the system's predefined icons, and this system has none.
    if (!module) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    HRSRC group = FindResourceW(module, name, RT_GROUP_ICON);
    if (!group) return nullptr;

    IconRegistry& registry = Registry();
    Locked guard(registry.lock);
    for (auto& icon : registry.icons)
        if (icon->module == module && icon->group == group) return HandleOf(*icon);

    auto icon = std::make_unique<SharedIcon>();
    icon->module = module;
    icon->group = group;
    if (!LoadGroupImage(module, group, icon->image)) return nullptr;
    registry.icons.push_back(std::move(icon));
    return HandleOf(*registry.icons.back());
}

BOOL DestroyIcon(HICON handle)
{
    // A shared icon stays until its module goes: destroying it succeeds and changes nothing.
    IconRegistry& registry = Registry();
    Locked guard(registry.lock);
    return registry.Find(handle) ? TRUE : FailWith(ERROR_INVALID_CURSOR_HANDLE);
}

const IconImage* IconImageOf(HICON handle)
{
    IconRegistry& registry = Registry();
    Locked guard(registry.lock);
    SharedIcon* icon = registry.Find(handle);
    return icon ? &icon->image : nullptr;
}
