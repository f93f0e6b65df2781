// LoadMenuW and the menu calls in the Linux layer, on menu templates made in code.
#include <gtest/gtest.h>

#include <string>

#include "ResBuilder.h"
#include "platform/linux/resources/ResourceModules.h"

namespace {

// Marks the last item of its own level in a menu template.
constexpr WORD kEnd = 0x80;
// What GetMenuItemID gives for a pop-up, an absent item or a bad handle.
constexpr UINT kNoCommand = 0xFFFFFFFFu;

// Two words: the version, 0 for a standard template, and the number of extra header bytes before
// the first item.
std::string Header() { return LittleEndian16(0) + LittleEndian16(0); }

std::string Item(WORD flags, WORD id, const std::u16string& text)
{
    return LittleEndian16(flags) + LittleEndian16(id) + Utf16Bytes(text) + LittleEndian16(0);
}

// Unlike a plain item, a pop-up stores no id. Its own items follow directly, up to one with kEnd;
// kEnd on the pop-up itself says that it is the last of the level around it.
std::string Popup(WORD flags, const std::u16string& text)
{
    return LittleEndian16(MF_POPUP | flags) + Utf16Bytes(text) + LittleEndian16(0);
}

// A menu module that holds one template as menu 1.
class MenuModule {
public:
    explicit MenuModule(const std::string& menuTemplate)
        : m_bytes(ResBuilder().Add(4, 1, 0, menuTemplate).Bytes()),
          m_module(m_bytes.data(), m_bytes.size())
    {
    }
    // Each call builds a new menu, which the caller must destroy.
    HMENU Load() const { return LoadMenuW(m_module.Get(), MAKEINTRESOURCEW(1)); }

private:
    // Must stay declared before m_module: members are built in this order, and the module is made
    // from these bytes.
    std::string m_bytes;
    ResourceModuleOwner m_module;
};

TEST(LoadMenu, BuildsNestedPopUpsWithTheirItems)
{
    // File ▸ (Open 100, —, Recent ▸ (One 201, Two 202), Quit 101); Help 300
    const MenuModule module(Header() + Popup(0, u"File") + Item(0, 100, u"Open") + Item(0, 0, u"") +
                            Popup(0, u"Recent") + Item(0, 201, u"One") + Item(kEnd, 202, u"Two") +
                            Item(kEnd, 101, u"Quit") + Item(kEnd, 300, u"Help"));
    // The three kEnd flags close the levels from the inside out: Two ends Recent, Quit ends File
    // and Help ends the menu bar.
    HMENU menu = module.Load();
    ASSERT_TRUE(menu);
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(GetMenuItemID(menu, 0), kNoCommand);
    EXPECT_EQ(GetMenuItemID(menu, 1), 300u);
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_TRUE(file);
    ASSERT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 0), 100u);
    EXPECT_EQ(GetMenuItemID(file, 1), 0u);
    EXPECT_EQ(GetMenuItemID(file, 2), kNoCommand);
    EXPECT_EQ(GetMenuItemID(file, 3), 101u);
    HMENU recent = GetSubMenu(file, 2);
    ASSERT_TRUE(recent);
    EXPECT_EQ(GetMenuItemCount(recent), 2);
    EXPECT_EQ(GetMenuItemID(recent, 1), 202u);

    // Loaded before the first menu is destroyed, so that it can show below that destroying one
    // load leaves the other whole.
    HMENU second = module.Load();
    EXPECT_NE(second, menu) << "each load is a menu of its own";

    ASSERT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_FALSE(IsMenu(file));
    EXPECT_FALSE(IsMenu(recent)) << "sub-menus at every depth go with their menu";
    EXPECT_TRUE(IsMenu(second));
    EXPECT_TRUE(DestroyMenu(second));
}

TEST(DestroyMenu, OfAPopUpAloneLeavesItsParentWithout)
{
    const MenuModule module(Header() + Popup(kEnd, u"Tray") + Item(kEnd, 7, u"Open"));
    HMENU menu = module.Load();
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_TRUE(popup);
    ASSERT_TRUE(DestroyMenu(popup));
    EXPECT_FALSE(GetSubMenu(menu, 0));
    // The item stays in its place; only its sub-menu is gone.
    EXPECT_EQ(GetMenuItemCount(menu), 1);
    EXPECT_TRUE(DestroyMenu(menu));
}

TEST(Menus, CallsOnAHandleThatIsNoMenuFail)
{
    // Three kinds of bad handle: an address that was never a menu, a menu already destroyed, and
    // null. All must be refused alike.
    int local = 0;
    HMENU bogus = reinterpret_cast<HMENU>(&local);
    const MenuModule module(Header() + Item(kEnd, 1, u"One"));
    HMENU destroyed = module.Load();
    ASSERT_TRUE(DestroyMenu(destroyed));
    for (HMENU menu : {bogus, destroyed, static_cast<HMENU>(nullptr)}) {
        SetLastError(0);
        EXPECT_FALSE(IsMenu(menu));
        EXPECT_EQ(GetMenuItemCount(menu), -1);
        // Read straight after GetMenuItemCount, before the later calls can set an error of their
        // own.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
        EXPECT_EQ(GetMenuItemID(menu, 0), kNoCommand);
        EXPECT_FALSE(GetSubMenu(menu, 0));
        EXPECT_FALSE(DestroyMenu(menu));
    }
}

TEST(LoadMenu, TakesAMenuWithoutItemsAndExtraHeaderBytes)
{
    // A header with nothing after it is a valid menu of no items, unlike a list that breaks off
    // without kEnd.
    const MenuModule empty(Header());
    HMENU menu = empty.Load();
    ASSERT_TRUE(menu);
    EXPECT_EQ(GetMenuItemCount(menu), 0);
    DestroyMenu(menu);

    // The second word says to skip 4 bytes. Were the x bytes read as an item, the id below would
    // not be 5.
    const MenuModule padded(LittleEndian16(0) + LittleEndian16(4) + std::string(4, 'x') +
                            Item(kEnd, 5, u"Five"));
    menu = padded.Load();
    ASSERT_TRUE(menu);
    EXPECT_EQ(GetMenuItemID(menu, 0), 5u);
    DestroyMenu(menu);
}

TEST(LoadMenu, RefusesTemplatesThatDoNotHold)
{
    // Every pop-up here is the last of its level and the bottom item closes the innermost, so the
    // template is well formed and only its 40 levels can be the reason for refusal.
    std::string deep = Header();
    for (int level = 0; level < 40; ++level)
        deep += Popup(kEnd, u"deeper");
    deep += Item(kEnd, 1, u"bottom");
    // Each template breaks one rule: for instance, the extra header claims 40 bytes where none
    // follow, and the item cut short has its flags but no id.
    const struct {
        const char* what;
        std::string menuTemplate;
    } kCases[] = {
        {"no header", LittleEndian16(0)},
        {"an extended template",
         LittleEndian16(1) + LittleEndian16(4) + LittleEndian32(0) + Item(kEnd, 1, u"x")},
        {"extra header beyond the end", LittleEndian16(0) + LittleEndian16(40)},
        {"no last item", Header() + Item(0, 1, u"One") + Item(0, 2, u"Two")},
        {"a pop-up without its last item", Header() + Popup(kEnd, u"P") + Item(0, 1, u"One")},
        {"a text without its NUL",
         Header() + LittleEndian16(kEnd) + LittleEndian16(1) + Utf16Bytes(u"One")},
        {"an item cut short", Header() + LittleEndian16(kEnd)},
        {"pop-ups nested too deep", deep},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const MenuModule module(c.menuTemplate);
        SetLastError(0);
        EXPECT_FALSE(module.Load());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
}

}  // namespace
