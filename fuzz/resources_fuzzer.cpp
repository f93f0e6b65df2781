// The resource reader on any bytes as a .res image: the index, the module made of it, lookups,
// strings, icons, menus and the enumerations never read outside the bytes, and each gives what
// the entries say. The image parsers also meet the raw bytes and each entry's bytes on their own
// (in buffers of exactly their size, so AddressSanitizer sees a read one byte past).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "ResourceModel.h"
#include "platform/linux/gui/IconBitmap.h"
#include "platform/linux/gui/IconImage.h"
#include "platform/linux/gui/MenuTemplate.h"
#include "platform/linux/resources/ResourceFormat.h"
#include "platform/linux/resources/ResourceModules.h"
#include "platform/system/SystemApi.h"

namespace {

// Plain WORDs, because IsNumber compares them with a key's number; the lookup calls below take the
// pointer forms such as RT_STRING and RT_MENU instead.
constexpr WORD kString = 6, kMenu = 4, kIcon = 3, kGroupIcon = 14;
constexpr UINT kPopup = 0x10;
// GetMenuItemID gives -1 for a pop-up and for a position outside the menu, which as a UINT is all
// ones.
constexpr UINT kNoCommand = 0xFFFFFFFFu;

// The kind is tested first, so a text key never matches, whatever its number field holds.
bool IsNumber(const ResourceKey& key, WORD number) { return key.isNumber && key.number == number; }

std::vector<BYTE> ExactCopy(const BYTE* data, size_t size)
{
    return std::vector<BYTE>(data, data + size);
}

void CheckImage(const IconImage& image)
{
    FUZZ_CHECK(image.width > 0 && image.height > 0, "an icon has a size");
    // The width is widened before the multiplication, so the product is formed in size_t and a
    // large image cannot overflow int. A 32 by 32 icon needs 1024 pixels.
    FUZZ_CHECK(image.pixels.size() == static_cast<size_t>(image.width) * image.height,
               "an icon has a pixel for every place");
}

// The image parsers on bytes of their own.
void CheckRawParsers(const BYTE* data, size_t size)
{
    std::vector<BYTE> copy = ExactCopy(data, size);
    IconImage image;
    if (DecodeIconBitmap(copy.data(), copy.size(), image)) CheckImage(image);
    Array<MenuTemplateItem> items;
    // The result is ignored: arbitrary bytes may or may not form a menu, and this call counts only
    // for the memory it touches.
    ReadMenuTemplate(copy.data(), copy.size(), items);
}

void CheckIndex(const BYTE* data, size_t size, const Array<ResourceEntry>& entries)
{
    // Starts at the image's first byte and moves to each entry's end, so entries have to come in
    // file order without overlapping. An empty entry leaves it at that entry's own start.
    const BYTE* previousEnd = data;
    for (const ResourceEntry& entry : entries) {
        FUZZ_CHECK(entry.data >= previousEnd && entry.size <= size_t(data + size - entry.data),
                   "each entry's data lies within the bytes, after the one before");
        // Measured from the start of the image, not as an address, so the buffer itself may lie
        // anywhere: an offset of 32 passes, 34 does not.
        FUZZ_CHECK((entry.data - data) % 4 == 0, "each entry's data starts on a DWORD");
        for (const ResourceKey* key : {&entry.type, &entry.name})
            FUZZ_CHECK(key->isNumber || key->text.find(u'\0') == Text16::npos,
                       "a text key ends at its NUL");
        previousEnd = entry.data + entry.size;
    }
    // Entries point into the bytes they were read from, so this string has to outlive the
    // comparison of reread below.
    const std::string rewritten = model::ResFileOf(entries);
    Array<ResourceEntry> reread;
    FUZZ_CHECK(ReadResourceEntries(reinterpret_cast<const BYTE*>(rewritten.data()),
                                   rewritten.size(), reread),
               "the entries written anew read back");
    // With both ends given, std::equal also fails on different counts, so a dropped or added entry
    // shows as well as a changed one.
    FUZZ_CHECK(
        std::equal(reread.begin(), reread.end(), entries.begin(), entries.end(), model::SameEntry),
        "the entries written anew are the same entries");
}

// The entry a lookup by these keys and this exact language takes: the first in file order.
const ResourceEntry* FirstMatch(const Array<ResourceEntry>& entries,
                                const ResourceEntry& wanted)
{
    // Duplicates are allowed in an image. If entries 2 and 5 share type, name and language, both
    // expect entry 2, because the scan stops at the first match.
    for (const ResourceEntry& entry : entries)
        if (model::SameKey(entry.type, wanted.type) && model::SameKey(entry.name, wanted.name) &&
            entry.language == wanted.language)
            return &entry;
    // CheckLookups dereferences the result without a test, so it passes only entries taken from
    // the same array.
    return nullptr;
}

bool HoldsData(HMODULE module, HRSRC resource, const ResourceEntry& entry)
{
    // Comparing sizes first keeps memcmp within both blocks.
    if (SizeofResource(module, resource) != entry.size) return false;
    const void* bytes = LockResource(LoadResource(module, resource));
    // For an empty entry the matching size is enough; the pointer may then be null and is not
    // handed to memcmp.
    return entry.size == 0 || (bytes && std::memcmp(bytes, entry.data, entry.size) == 0);
}

void CheckLookups(HMODULE module, const Array<ResourceEntry>& entries)
{
    for (const ResourceEntry& entry : entries) {
        // Keys that cannot be expressed as a lookup argument are passed over; CheckIndex has
        // already covered their data.
        if (!model::CanBeNamed(entry.type) || !model::CanBeNamed(entry.name)) continue;
        const LPCWSTR type = model::LookupName(entry.type);
        const LPCWSTR name = model::LookupName(entry.name);
        // The two calls order their arguments differently: FindResourceExW takes the type before
        // the name, FindResourceW the name before the type.
        HRSRC exact = FindResourceExW(module, type, name, entry.language);
        FUZZ_CHECK(exact && HoldsData(module, exact, *FirstMatch(entries, entry)),
                   "a lookup in a language takes the first entry of those keys and language");
        HRSRC any = FindResourceW(module, name, type);
        FUZZ_CHECK(any, "a lookup in no language finds an entry of those keys");
        // Which language wins is left open here. The handle only has to hold the same size and
        // bytes as some entry with these keys.
        FUZZ_CHECK(std::any_of(entries.begin(), entries.end(),
                               [&](const ResourceEntry& candidate) {
                                   return model::SameKey(candidate.type, entry.type) &&
                                          model::SameKey(candidate.name, entry.name) &&
                                          HoldsData(module, any, candidate);
                               }),
                   "a lookup in no language takes one of the entries of those keys");
    }

    // Keys the image does not hold.
    WORD missingType = 1;
    // Counts up from 1 to the lowest number no entry uses as its type: with types 1, 2 and 4 it
    // stops at 3. Text types do not get in the way.
    while (std::any_of(entries.begin(), entries.end(),
                       [&](const ResourceEntry& e) { return IsNumber(e.type, missingType); }))
        ++missingType;
    // Cleared so that an error code left by an earlier call cannot satisfy the check; the lookup
    // runs before GetLastError because && evaluates left to right.
    SetLastError(0);
    FUZZ_CHECK(!FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(missingType)) &&
                   GetLastError() == (entries.empty() ? ERROR_RESOURCE_DATA_NOT_FOUND
                                                      : ERROR_RESOURCE_TYPE_NOT_FOUND),
               "a type the image lacks fails with 1813 (1812 in an image without resources)");
    // A missing name can be told from a missing type only under a type that exists and can be
    // passed to the lookup, so the first entry has to supply one.
    if (entries.empty() || !model::CanBeNamed(entries[0].type)) return;
    WORD missingName = 1;
    // Only names under the first entry's type count. A number used as a name under some other type
    // may still be picked, and the lookup has to fail all the same.
    while (std::any_of(entries.begin(), entries.end(), [&](const ResourceEntry& e) {
        return model::SameKey(e.type, entries[0].type) && IsNumber(e.name, missingName);
    }))
        ++missingName;
    SetLastError(0);
    FUZZ_CHECK(
        !FindResourceW(module, MAKEINTRESOURCEW(missingName), model::LookupName(entries[0].type)) &&
            GetLastError() == ERROR_RESOURCE_NAME_NOT_FOUND,
        "a name its type lacks fails with 1814");
}

// One string of a block, in each way LoadStringW hands it out.
void CheckString(HMODULE module, UINT id, const WCHAR* block, const model::StringSlot& slot)
{
    // A slot the model cannot read counts as an empty string, so LoadStringW has to give 0 for it.
    const size_t length = slot.readable ? slot.length : 0;
    const WCHAR* text = block + slot.offset;

    const WCHAR* pointer = nullptr;
    constexpr size_t kPointerSize = sizeof(const WCHAR*);
    // A buffer size of 0 makes LoadStringW store a pointer to the string in the buffer instead of
    // copying text. With 8-byte pointers and 2-byte units this is 4 units, leaving no slack to
    // hide a longer write.
    std::vector<WCHAR> pointerRoom(kPointerSize / sizeof(WCHAR));  // exactly a pointer
    FUZZ_CHECK(LoadStringW(module, id, pointerRoom.data(), 0) == static_cast<int>(length),
               "a string's length comes with the pointer to it");
    // Copied out by bytes, since the storage was made as WCHARs and reading it through a pointer
    // to a pointer would break the aliasing rules.
    std::memcpy(&pointer, pointerRoom.data(), sizeof pointer);
    if (length)
        FUZZ_CHECK(std::memcmp(pointer, text, length * sizeof(WCHAR)) == 0,
                   "the pointer leads to the string");

    // Room for everything, room for one unit too few, and room for the NUL alone. A string of 5
    // units is loaded with sizes 6, 5 and 1 and has to give 5, 4 and 0 units.
    for (size_t size : {length + 1, length, size_t(1)}) {
        // For an empty string the second size is 0, which would ask for the pointer again and make
        // size - 1 below wrap around.
        if (size == 0) continue;
        std::vector<WCHAR> buffer(size);
        const size_t copied = std::min(length, size - 1);
        FUZZ_CHECK(LoadStringW(module, id, buffer.data(), static_cast<int>(size)) ==
                       static_cast<int>(copied),
                   "LoadStringW gives as much of the string as fits with its NUL");
        FUZZ_CHECK(
            std::memcmp(buffer.data(), text, copied * sizeof(WCHAR)) == 0 && buffer[copied] == 0,
            "LoadStringW copies the string's start and ends it");
    }
}

void CheckStrings(HMODULE module, const Array<ResourceEntry>& entries)
{
    for (const ResourceEntry& entry : entries) {
        if (!IsNumber(entry.type, kString) || !entry.name.isNumber) continue;
        const WORD blockNumber = entry.name.number;
        // Block n holds the ids from (n - 1) * 16 on, sixteen of them: block 7 has 96 to 111, and
        // block 0x1000 ends at 0xFFFF, the last 16-bit id.
        if (blockNumber == 0 || blockNumber > 0x1000) continue;  // no string id leads there
        // LoadStringW takes the block a lookup in no language takes.
        HRSRC block = FindResourceW(module, MAKEINTRESOURCEW(blockNumber), RT_STRING);
        FUZZ_CHECK(block, "a string block is found");
        const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, block)));
        const DWORD size = SizeofResource(module, block);
        const std::vector<model::StringSlot> slots = model::StringSlotsOf(data, size);
        // The extra unit keeps the vector from being empty, and an odd last byte is dropped: 7
        // bytes give 4 units, of which 3 are filled and the last stays zero.
        std::vector<WCHAR> units(size / 2 + 1);
        if (size) std::memcpy(units.data(), data, size / 2 * 2);
        // All sixteen slots are tried, also those a short block does not reach, so StringSlotsOf
        // has to return at least sixteen.
        for (UINT slot = 0; slot < 16; ++slot)
            CheckString(module, (blockNumber - 1u) * 16 + slot, units.data(), slots[slot]);
    }
}

void CheckIcons(HMODULE module, const Array<ResourceEntry>& entries)
{
    for (const ResourceEntry& entry : entries) {
        if (IsNumber(entry.type, kIcon)) {
            std::vector<BYTE> copy = ExactCopy(entry.data, entry.size);
            IconImage image;
            if (DecodeIconBitmap(copy.data(), copy.size(), image)) CheckImage(image);
        }
        if (!IsNumber(entry.type, kGroupIcon) || !model::CanBeNamed(entry.name)) continue;
        HICON icon = LoadIconW(module, model::LookupName(entry.name));
        // A group may fail to load, and that is accepted; the checks below apply only to icons
        // that did.
        if (!icon) continue;
        const IconImage* image = IconImageOf(icon);
        FUZZ_CHECK(image, "a loaded icon has its image");
        CheckImage(*image);
        FUZZ_CHECK(LoadIconW(module, model::LookupName(entry.name)) == icon,
                   "an icon loaded again is the same, shared icon");
        FUZZ_CHECK(DestroyIcon(icon), "a shared icon may be destroyed");
    }
}

void CheckMenuWalk(HMENU menu, const Array<MenuTemplateItem>& items)
{
    // Walks the menu and its template in step, one level per call. The equal counts are checked
    // before the loop because position indexes items as well.
    const int count = GetMenuItemCount(menu);
    FUZZ_CHECK(count == static_cast<int>(items.size()), "a menu has its template's items");
    for (int position = 0; position < count; ++position) {
        const MenuTemplateItem& item = items[static_cast<size_t>(position)];
        HMENU sub = GetSubMenu(menu, position);
        const bool popup = item.flags & kPopup;
        FUZZ_CHECK(popup == (sub != nullptr), "exactly the pop-ups have sub-menus");
        FUZZ_CHECK(GetMenuItemID(menu, position) == (popup ? kNoCommand : item.id),
                   "a command item has its id, a pop-up none");
        if (sub) CheckMenuWalk(sub, item.subItems);
    }
    // Positions -1 and count are the nearest ones outside. For an empty menu the loop does nothing
    // and position 0 is already outside.
    FUZZ_CHECK(!GetSubMenu(menu, -1) && !GetSubMenu(menu, count), "no item outside the menu");
    FUZZ_CHECK(GetMenuItemID(menu, count) == kNoCommand, "no command outside the menu");
}

void CheckMenus(HMODULE module, const Array<ResourceEntry>& entries)
{
    for (const ResourceEntry& entry : entries) {
        if (!IsNumber(entry.type, kMenu)) continue;
        std::vector<BYTE> copy = ExactCopy(entry.data, entry.size);
        Array<MenuTemplateItem> items;
        // Reads this entry's own bytes, whatever the result. The lookup below may lead to another
        // entry with the same keys, which is the one LoadMenuW has to agree with.
        ReadMenuTemplate(copy.data(), copy.size(), items);
        if (!model::CanBeNamed(entry.name)) continue;

        // LoadMenuW takes the entry a lookup in no language takes.
        HRSRC resource = FindResourceW(module, model::LookupName(entry.name), RT_MENU);
        FUZZ_CHECK(resource, "a menu is found");
        // The assignment takes over the new vector's buffer, so this copy too is exactly as long
        // as the resource.
        copy = ExactCopy(static_cast<const BYTE*>(LockResource(LoadResource(module, resource))),
                         SizeofResource(module, resource));
        // Reuses items from the first read, so the walk below relies on ReadMenuTemplate starting
        // the array afresh rather than adding to it.
        const bool readable = ReadMenuTemplate(copy.data(), copy.size(), items);
        HMENU menu = LoadMenuW(module, model::LookupName(entry.name));
        FUZZ_CHECK(readable == (menu != nullptr), "a menu loads exactly when its template reads");
        if (!menu) continue;
        CheckMenuWalk(menu, items);
        // Fetched while the menu still exists, since afterwards there is no way to reach it. It
        // stays null when the first item is a command, and the last check then passes.
        HMENU first = GetMenuItemCount(menu) > 0 ? GetSubMenu(menu, 0) : nullptr;
        FUZZ_CHECK(DestroyMenu(menu) && !IsMenu(menu), "a destroyed menu is gone");
        FUZZ_CHECK(!first || !IsMenu(first), "a destroyed menu takes its sub-menus along");
    }
}

// The enumerations give each distinct key once, in the directory's order.
bool DirectoryOrder(const ResourceKey& a, const ResourceKey& b)
{
    // Text keys come before numbers, so a key "ZZZ" precedes number 1.
    if (a.isNumber != b.isNumber) return !a.isNumber;
    if (a.isNumber) return a.number < b.number;
    // Units are compared after model::UpperAscii, so names that differ only in what it folds are
    // equal and neither precedes the other. A name comes before any longer name it begins: "AB"
    // before "ABC".
    return std::lexicographical_compare(
        a.text.begin(), a.text.end(), b.text.begin(), b.text.end(),
        [](char16_t x, char16_t y) { return model::UpperAscii(x) < model::UpperAscii(y); });
}

ResourceKey KeyOf(LPCWSTR name)
{
    ResourceKey key;
    // Decided before name is used as text: number 6 arrives as a pointer with the value 6, which
    // must not be read.
    key.isNumber = IS_INTRESOURCE(name);
    if (key.isNumber)
        key.number = LOWORD(reinterpret_cast<ULONG_PTR>(name));
    else
        key.text = name;
    return key;
}

// What an enumeration callback collects. The callbacks capture nothing, so that they convert to
// function pointers, and reach their Walk through the LONG_PTR argument; it has to live until the
// enumeration returns.
struct Walk {
    std::vector<ResourceKey> keys;
    std::vector<WORD> languages;
};

void CheckDistinctAndOrdered(const std::vector<ResourceKey>& seen,
                             const std::vector<ResourceKey>& all)
{
    // Each key has to come strictly after its neighbour, which shows order and distinctness at
    // once. With no key or one there is nothing to compare.
    for (size_t i = 1; i < seen.size(); ++i)
        FUZZ_CHECK(DirectoryOrder(seen[i - 1], seen[i]), "keys come once each, in order");
    for (const ResourceKey& key : all)
        FUZZ_CHECK(std::any_of(seen.begin(), seen.end(),
                               [&](const ResourceKey& s) { return model::SameKey(s, key); }),
                   "every key comes");
}

void CheckEnumerations(HMODULE module, const Array<ResourceEntry>& entries)
{
    Walk types;
    const BOOL walked = EnumResourceTypesW(
        module,
        [](HMODULE, LPWSTR type, LONG_PTR walk) -> BOOL {
            reinterpret_cast<Walk*>(walk)->keys.push_back(KeyOf(type));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&types));
    FUZZ_CHECK(walked == !entries.empty(), "an image with entries has types to walk");
    std::vector<ResourceKey> allTypes;
    for (const ResourceEntry& entry : entries)
        allTypes.push_back(entry.type);
    CheckDistinctAndOrdered(types.keys, allTypes);

    // Goes through the keys just enumerated, so each type is walked once however many entries
    // share it.
    for (const ResourceKey& type : types.keys) {
        if (!model::CanBeNamed(type)) continue;
        Walk names;
        FUZZ_CHECK(EnumResourceNamesW(
                       module, model::LookupName(type),
                       [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR walk) -> BOOL {
                           reinterpret_cast<Walk*>(walk)->keys.push_back(KeyOf(name));
                           return TRUE;
                       },
                       reinterpret_cast<LONG_PTR>(&names)),
                   "a type's names can be walked");
        std::vector<ResourceKey> allNames;
        for (const ResourceEntry& entry : entries)
            if (model::SameKey(entry.type, type)) allNames.push_back(entry.name);
        CheckDistinctAndOrdered(names.keys, allNames);

        for (const ResourceKey& name : names.keys) {
            if (!model::CanBeNamed(name)) continue;
            Walk languages;
            FUZZ_CHECK(EnumResourceLanguagesW(
                           module, model::LookupName(type), model::LookupName(name),
                           [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR walk) -> BOOL {
                               reinterpret_cast<Walk*>(walk)->languages.push_back(language);
                               return TRUE;
                           },
                           reinterpret_cast<LONG_PTR>(&languages)),
                       "a resource's languages can be walked");
            std::vector<WORD> expected;
            for (const ResourceEntry& entry : entries)
                if (model::SameKey(entry.type, type) && model::SameKey(entry.name, name))
                    expected.push_back(entry.language);
            // std::unique removes only neighbouring repeats, so the sort has to come first: 1033,
            // 1031, 1033 becomes 1031, 1033.
            std::sort(expected.begin(), expected.end());
            expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
            FUZZ_CHECK(languages.languages == expected, "each language comes once, ascending");
        }
    }
}

}  // namespace

// Reads the index straight from the bytes first and uses it as the yardstick for everything the
// module then answers. The entries point into data, so the bytes have to stay in place throughout.
// The checks run from the index to lookups and then to strings, icons, menus and enumerations,
// which themselves rely on lookups.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckRawParsers(data, size);

    Array<ResourceEntry> entries;
    const bool wellFormed = ReadResourceEntries(data, size, entries);
    SetLastError(0);
    // Declared outside the block so that the handle outlives the module: owner is destroyed at the
    // closing brace, before the last check.
    HICON anIcon = nullptr;
    {
        ResourceModuleOwner owner(data, size);
        HMODULE module = owner.Get();
        FUZZ_CHECK(wellFormed == (module != nullptr), "exactly well-formed bytes make a module");
        if (!module) {
            FUZZ_CHECK(GetLastError() == ERROR_BAD_EXE_FORMAT, "refused bytes fail with 193");
            return 0;
        }
        CheckIndex(data, size, entries);

        Array<ResourceEntry> copied;
        // An image without entries still makes a module; the copy then returns false and has to
        // leave the array empty for the comparison below.
        FUZZ_CHECK(CopyResourceEntries(module, copied) == !entries.empty(),
                   "a module's index can be copied when it has entries");
        FUZZ_CHECK(std::equal(copied.begin(), copied.end(), entries.begin(), entries.end(),
                              model::SameEntry),
                   "the module holds the entries of its bytes");

        CheckLookups(module, entries);
        CheckStrings(module, entries);
        CheckIcons(module, entries);
        CheckMenus(module, entries);
        CheckEnumerations(module, entries);

        for (const ResourceEntry& entry : entries)
            if (IsNumber(entry.type, kGroupIcon) && model::CanBeNamed(entry.name) && !anIcon)
                anIcon = LoadIconW(module, model::LookupName(entry.name));
    }
    // The handle is only looked up here, and has to be unknown by now. If no group icon loaded,
    // there is nothing to test.
    FUZZ_CHECK(!anIcon || !IconImageOf(anIcon), "a module's icons go with it");
    return 0;
}
