// Lookups through the system's resource services in the test program's own resources (the
// program's plus a menu 140): the same expectations hold for Windows and for the Linux layer.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/SystemApi.h"

namespace {

// 1049 is 0x0419: primary language 0x19 in the low ten bits, sublanguage 1 above them.
constexpr WORD kRussian = 1049;

HMODULE Self() { return GetModuleHandleW(nullptr); }

// The length must come from the caller, because text read in place from a string resource has no
// NUL after it.
std::u16string TextOf(const WCHAR* text, int length)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text), static_cast<size_t>(length));
}

TEST(LoadString, CopiesTheStringOrAsMuchAsFitsWithANul)
{
    // Strings are stored in blocks of 16: string id lies in block id / 16 + 1, slot id % 16. So 3
    // is a slot of block 1, while 17 gives 17 / 16 + 1 = 2, a block that is absent. An empty slot
    // still writes a NUL, but an absent block leaves the buffer alone; both return 0.
    const struct {
        UINT id;
        int size;
        int result;
        const char16_t* text;
        bool written;  // false: the buffer is left as it was
    } kCases[] = {
        {1, 64, 11, u"Telmaro.exe", true},
        {2, 64, 18, u"update_telmaro.log", true},
        {2, 19, 18, u"update_telmaro.log", true},  // exactly room for the NUL
        {2, 18, 17, u"update_telmaro.lo", true},   // one short: cut, still terminated
        {2, 2, 1, u"u", true},
        {3, 64, 0, u"", true},  // an empty slot of block 1
        {0, 64, 0, u"", true},
        {17, 64, 0, u"", false},                  // block 2 does not exist
        {0x10001, 64, 11, u"Telmaro.exe", true},  // only the id's low 16 bits count
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE("string " + std::to_string(c.id) + " into " + std::to_string(c.size));
        // Longer than the largest size in the table (64), so that buffer[c.size] below is a real
        // element that still holds its '#' marker.
        WCHAR buffer[80];
        for (WCHAR& unit : buffer)
            unit = u'#';
        const int result = LoadStringW(Self(), c.id, buffer, c.size);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(TextOf(buffer, result), c.text);
        // The result excludes the NUL, so buffer[result] is where it must stand. For the absent
        // block that is buffer[0], which must still be the marker.
        EXPECT_EQ(buffer[result], c.written ? 0 : u'#') << "terminated";
        EXPECT_EQ(buffer[c.size], u'#') << "nothing written past the size given";
    }
}

TEST(LoadString, WithSizeZeroGivesTheResourceTextItself)
{
    const WCHAR* text = nullptr;
    // With size 0 the buffer argument is taken as the address of a pointer, which is set to the
    // text inside the resource; hence the cast of &text.
    const int length = LoadStringW(Self(), 2, reinterpret_cast<LPWSTR>(&text), 0);
    ASSERT_EQ(length, 18);
    ASSERT_TRUE(text);
    EXPECT_EQ(TextOf(text, length), u"update_telmaro.log");
}

TEST(Resources, AreFoundInTheirOneLanguageAndByALookupWithoutOne)
{
    const struct {
        LPCWSTR type;
        WORD name;
    } kResources[] = {{RT_STRING, 1}, {RT_GROUP_ICON, 128}, {RT_GROUP_ICON, 129}, {RT_MENU, 140}};
    for (const auto& r : kResources) {
        SCOPED_TRACE("resource " + std::to_string(r.name));
        // FindResourceExW takes the type before the name, FindResourceW the name before the type.
        // Equal handles show that both lookups reach the same entry.
        HRSRC russian = FindResourceExW(Self(), r.type, MAKEINTRESOURCEW(r.name), kRussian);
        EXPECT_TRUE(russian);
        EXPECT_EQ(FindResourceW(Self(), MAKEINTRESOURCEW(r.name), r.type), russian);
    }
}

TEST(Resources, MissingOnesFailWithTheReason)
{
    // Cleared first, so that an error left by an earlier call cannot pass for the one expected
    // here.
    SetLastError(0);
    EXPECT_FALSE(FindResourceW(Self(), MAKEINTRESOURCEW(130), RT_GROUP_ICON));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    SetLastError(0);
    EXPECT_FALSE(FindResourceW(Self(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(5)));  // no dialogs
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

TEST(LoadIcon, GivesOneSharedIconPerGroupAndNullForAMissingOne)
{
    HICON tray = LoadIconW(Self(), MAKEINTRESOURCEW(129));
    HICON program = LoadIconW(Self(), MAKEINTRESOURCEW(128));
    ASSERT_TRUE(tray);
    ASSERT_TRUE(program);
    EXPECT_NE(tray, program);
    // A second load of the same group must return the same handle, not an equal copy.
    EXPECT_EQ(LoadIconW(Self(), MAKEINTRESOURCEW(129)), tray);
    EXPECT_FALSE(LoadIconW(Self(), MAKEINTRESOURCEW(130)));
    EXPECT_FALSE(LoadIconW(Self(), MAKEINTRESOURCEW(1)));  // an image, not a group icon
}

TEST(LoadMenu, BuildsTheMenuWithItsPopUp)
{
    HMENU menu = LoadMenuW(Self(), MAKEINTRESOURCEW(140));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(IsMenu(menu));
    EXPECT_EQ(GetMenuItemCount(menu), 1);
    EXPECT_EQ(GetMenuItemID(menu, 0), 0xFFFFFFFFu) << "a pop-up has no command";
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_TRUE(popup);
    EXPECT_EQ(GetMenuItemCount(popup), 3);
    EXPECT_EQ(GetMenuItemID(popup, 0), 32771u);
    EXPECT_EQ(GetMenuItemID(popup, 1), 0u) << "separator";
    EXPECT_EQ(GetMenuItemID(popup, 2), 32772u);
    EXPECT_EQ(GetMenuItemID(popup, 3), 0xFFFFFFFFu) << "no such item";
    EXPECT_EQ(GetMenuItemID(popup, -1), 0xFFFFFFFFu);
    EXPECT_FALSE(GetSubMenu(popup, 0));
    EXPECT_FALSE(GetSubMenu(menu, 1));

    // The pop-up belongs to the menu, so this one call ends both handles. Afterwards they are only
    // passed to calls that must reject them.
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_FALSE(IsMenu(popup)) << "destroyed with its parent";
    EXPECT_FALSE(DestroyMenu(menu));
}

TEST(LoadMenu, GivesNullForAMissingMenu)
{
    SetLastError(0);
    EXPECT_FALSE(LoadMenuW(Self(), MAKEINTRESOURCEW(141)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

}  // namespace
