/*
 * Checks the tray icon class by the shell calls it makes and the record it holds between them. A
 * table gives, for each update, the arguments, the shell's answer and the expected call, state and
 * result; the fixture plays each case on one icon object and then checks what its destructor
 * sends. The calls reach a recorder in place of the real shell, so a recorder must stand before an
 * icon is updated and until it is destroyed. Separate tests cover a fresh record, the run-time
 * class, the cutting of long tips and the handling of icon events.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "RecordingShell.h"
#include "TestFiles.h"
#include "platform/classlib/AfxResource.h"
#include "platform/classlib/AfxWnd.h"
#include "tray/TrayIcon.h"

namespace {

typedef std::basic_string<WCHAR> WideText;

const UINT kIconId = 456;
// The size of the shell's first record as the system of each width reads it: Wine takes the
// 32-bit size from a 64-bit program too, by its oldest fields, but 64-bit Windows expects 168.
const DWORD kShellRecordSize = sizeof(void*) == 8 ? 168 : 152;
const UINT kCallback = WM_USER + 700;
const UINT kProgramIcon = 128;
const UINT kTrayIcon = 129;
// An id that must not load; the fixture's setup checks that it does not.
const UINT kMissingIcon = 999;
const RECT kHostRect = {0, 0, 20, 20};

// Lets the tests see the record between calls.
class InspectableTrayIcon : public CTrayIcon {
public:
    using CTrayIcon::CTrayIcon;
    // A reference to the live record, not a copy: read again after an update, it shows the new
    // state.
    const NOTIFYICONDATAW& Record() const { return m_iconData; }
};

// Loads by number, so the id travels as a resource name. LoadIconW gives a shared handle, the same
// one on each load of the same icon, so handles can be compared and are not destroyed here.
HICON IconOf(UINT resourceId)
{
    LPCWSTR name = MAKEINTRESOURCEW(resourceId);
    return LoadIconW(AfxFindResourceHandle(name, RT_GROUP_ICON), name);
}

// How a case binds the icon to its callback window before its first update.
enum class Binding { Never, HostWindow, NullObject, ObjectWithoutWindow, HostWindowMessageZero };
// Which icon handle a call carries or the object holds afterwards.
enum class Shown { None, Program, Tray };

// One shell call as the table states it. With kNoCall as the message the other fields are not
// read, so the tip may be null there; otherwise it must be a string.
struct ExpectedCall {
    DWORD message;
    UINT flags;
    Shown icon;
    const WCHAR* tip;
};

// Lies outside the messages used here (NIM_ADD, NIM_MODIFY and NIM_DELETE are 0, 1 and 2), so it
// cannot be taken for a real call.
const DWORD kNoCall = 0xFFFF;
const ExpectedCall kNothing = {kNoCall, 0, Shown::None, nullptr};

// One UpdateIcon call: its two arguments, whether the shell refuses, then the expected return
// value, icon and shell call.
struct Step {
    UINT resourceId;
    // Null keeps the stored tip, while an empty string clears it.
    const WCHAR* tip;
    bool shellRefuses;
    BOOL result;
    // Compared with the record after the update, not with the call: a delete still sends the old
    // handle but leaves none behind.
    Shown after;
    ExpectedCall call;
};

// The steps share one icon object, so each starts from the state the one before it left.
struct Case {
    const char* name;
    Binding binding;
    std::vector<Step> steps;
    // The call the destructor must make: a delete if the last step left an icon shown, otherwise
    // kNothing.
    ExpectedCall atDestruction;
};

const UINT IT = NIF_ICON | NIF_TIP;
const UINT ITM = NIF_ICON | NIF_TIP | NIF_MESSAGE;
const UINT TM = NIF_TIP | NIF_MESSAGE;

// The message follows from whether an icon is shown and whether the new one loads: both give a
// modify, only the new one an add, only the shown one a delete, neither no call. In the refused
// modify, step 2 returns FALSE and leaves no icon, so step 3 must add again, and its null tip
// brings back "one". A tip is kept only when there is a call to make: "ignored" is lost while
// nothing is shown, but "new tip" goes out with the delete.
const Case kCases[] = {
    {"add: a loadable icon while none is shown", Binding::HostWindow,
     {{kTrayIcon, TEXT("Telmaro - Update"), false, TRUE, Shown::Tray,
       {NIM_ADD, ITM, Shown::Tray, TEXT("Telmaro - Update")}}},
     {NIM_DELETE, TM, Shown::Tray, TEXT("Telmaro - Update")}},
    {"add refused: no icon after, the next icon is added again", Binding::HostWindow,
     {{kTrayIcon, TEXT("tip"), true, FALSE, Shown::None, {NIM_ADD, ITM, Shown::Tray, TEXT("tip")}},
      {kTrayIcon, nullptr, false, TRUE, Shown::Tray, {NIM_ADD, ITM, Shown::Tray, TEXT("tip")}}},
     {NIM_DELETE, TM, Shown::Tray, TEXT("tip")}},
    {"modify: a second icon replaces the shown one", Binding::HostWindow,
     {{kProgramIcon, TEXT("one"), false, TRUE, Shown::Program,
       {NIM_ADD, ITM, Shown::Program, TEXT("one")}},
      {kTrayIcon, TEXT("two"), false, TRUE, Shown::Tray,
       {NIM_MODIFY, ITM, Shown::Tray, TEXT("two")}}},
     {NIM_DELETE, TM, Shown::Tray, TEXT("two")}},
    {"modify refused: no icon after, the next icon is added again", Binding::HostWindow,
     {{kProgramIcon, TEXT("one"), false, TRUE, Shown::Program,
       {NIM_ADD, ITM, Shown::Program, TEXT("one")}},
      {kTrayIcon, nullptr, true, FALSE, Shown::None, {NIM_MODIFY, ITM, Shown::Tray, TEXT("one")}},
      {kTrayIcon, nullptr, false, TRUE, Shown::Tray, {NIM_ADD, ITM, Shown::Tray, TEXT("one")}}},
     {NIM_DELETE, TM, Shown::Tray, TEXT("one")}},
    {"delete: id 0 removes the shown icon, which the call still names", Binding::HostWindow,
     {{kTrayIcon, TEXT("Telmaro - Update"), false, TRUE, Shown::Tray,
       {NIM_ADD, ITM, Shown::Tray, TEXT("Telmaro - Update")}},
      {0, nullptr, false, TRUE, Shown::None,
       {NIM_DELETE, TM, Shown::Tray, TEXT("Telmaro - Update")}}},
     kNothing},
    {"delete: an icon that cannot be loaded removes the shown one", Binding::HostWindow,
     {{kTrayIcon, TEXT("tip"), false, TRUE, Shown::Tray, {NIM_ADD, ITM, Shown::Tray, TEXT("tip")}},
      {kMissingIcon, TEXT("new tip"), false, TRUE, Shown::None,
       {NIM_DELETE, TM, Shown::Tray, TEXT("new tip")}}},
     kNothing},
    {"delete refused: the icon counts as removed all the same", Binding::HostWindow,
     {{kTrayIcon, TEXT("tip"), false, TRUE, Shown::Tray, {NIM_ADD, ITM, Shown::Tray, TEXT("tip")}},
      {0, nullptr, true, FALSE, Shown::None, {NIM_DELETE, TM, Shown::Tray, TEXT("tip")}}},
     kNothing},
    {"nothing to remove: id 0 or a missing icon calls no shell and keeps the tip",
     Binding::HostWindow,
     {{0, TEXT("ignored"), false, TRUE, Shown::None, kNothing},
      {kMissingIcon, TEXT("ignored too"), false, TRUE, Shown::None, kNothing},
      {kTrayIcon, nullptr, false, TRUE, Shown::Tray,
       {NIM_ADD, NIF_ICON | NIF_MESSAGE, Shown::Tray, TEXT("")}}},
     {NIM_DELETE, NIF_MESSAGE, Shown::Tray, TEXT("")}},
    {"an empty tip clears the stored one; no tip flag until a new tip", Binding::HostWindow,
     {{kTrayIcon, TEXT("tip"), false, TRUE, Shown::Tray, {NIM_ADD, ITM, Shown::Tray, TEXT("tip")}},
      {kTrayIcon, TEXT(""), false, TRUE, Shown::Tray,
       {NIM_MODIFY, NIF_ICON | NIF_MESSAGE, Shown::Tray, TEXT("")}},
      {kTrayIcon, nullptr, false, TRUE, Shown::Tray,
       {NIM_MODIFY, NIF_ICON | NIF_MESSAGE, Shown::Tray, TEXT("")}},
      {kTrayIcon, TEXT("back"), false, TRUE, Shown::Tray,
       {NIM_MODIFY, ITM, Shown::Tray, TEXT("back")}}},
     {NIM_DELETE, TM, Shown::Tray, TEXT("back")}},
    {"never bound: no message flag and no window", Binding::Never,
     {{kTrayIcon, TEXT("tip"), false, TRUE, Shown::Tray, {NIM_ADD, IT, Shown::Tray, TEXT("tip")}}},
     {NIM_DELETE, NIF_TIP, Shown::Tray, TEXT("tip")}},
    {"bound to no window object: no message flag", Binding::NullObject,
     {{kTrayIcon, TEXT("tip"), false, TRUE, Shown::Tray, {NIM_ADD, IT, Shown::Tray, TEXT("tip")}}},
     {NIM_DELETE, NIF_TIP, Shown::Tray, TEXT("tip")}},
    {"bound to a window object without a window: no message flag", Binding::ObjectWithoutWindow,
     {{kTrayIcon, TEXT("tip"), false, TRUE, Shown::Tray, {NIM_ADD, IT, Shown::Tray, TEXT("tip")}}},
     {NIM_DELETE, NIF_TIP, Shown::Tray, TEXT("tip")}},
    {"bound with message 0: no message flag", Binding::HostWindowMessageZero,
     {{kTrayIcon, TEXT("tip"), false, TRUE, Shown::Tray, {NIM_ADD, IT, Shown::Tray, TEXT("tip")}}},
     {NIM_DELETE, NIF_TIP, Shown::Tray, TEXT("tip")}},
    {"never shown: the destructor calls no shell", Binding::HostWindow, {}, kNothing},
};

// Loads the icon again for the comparison, relying on the shared handle being the same.
HICON HandleOf(Shown shown)
{
    switch (shown) {
    case Shown::Program: return IconOf(kProgramIcon);
    case Shown::Tray: return IconOf(kTrayIcon);
    case Shown::None: break;
    }
    return nullptr;
}

class TrayIconTest : public ::testing::Test {
protected:
    // Checks what the table rests on: two icons that load with different handles, so that a mix-up
    // shows, and one id that does not load. If an assertion fails here, gtest does not run the
    // test body.
    void SetUp() override
    {
        ASSERT_TRUE(IconOf(kProgramIcon)) << "the program's resources hold icon 128";
        ASSERT_TRUE(IconOf(kTrayIcon)) << "the program's resources hold icon 129";
        ASSERT_NE(IconOf(kProgramIcon), IconOf(kTrayIcon));
        ASSERT_FALSE(IconOf(kMissingIcon));
        // Created without WS_VISIBLE, so it stays hidden; the tests need only its handle.
        ASSERT_TRUE(m_hostWindow.CreateEx(0, TEXT("STATIC"), TEXT("norbe"), WS_CAPTION, kHostRect,
                                          nullptr, 1234));
    }

    void Bind(CTrayIcon& icon, Binding binding)
    {
        switch (binding) {
        case Binding::Never: break;
        case Binding::HostWindow: icon.SetCallbackTarget(&m_hostWindow, kCallback); break;
        case Binding::NullObject: icon.SetCallbackTarget(nullptr, kCallback); break;
        case Binding::ObjectWithoutWindow: icon.SetCallbackTarget(&m_noWindow, kCallback); break;
        case Binding::HostWindowMessageZero: icon.SetCallbackTarget(&m_hostWindow, 0); break;
        }
    }

    // What every call of the case sends besides the table's columns.
    void ExpectCall(const ExpectedCall& expected, const ShellCall& call, Binding binding)
    {
        // Window and message are judged apart from the message flag. A null window object still
        // sends kCallback with no window, and message 0 still sends the window; in both cases the
        // table expects no NIF_MESSAGE.
        const bool withWindow =
            binding == Binding::HostWindow || binding == Binding::HostWindowMessageZero;
        const bool withMessage =
            binding != Binding::Never && binding != Binding::HostWindowMessageZero;
        EXPECT_EQ(call.message, expected.message);
        EXPECT_EQ(call.flags, expected.flags);
        EXPECT_EQ(call.icon, HandleOf(expected.icon));
        EXPECT_EQ(Narrow(call.tip.c_str()), Narrow(expected.tip));
        // On 32 bits six 4-byte fields and 64 two-byte characters make 24 + 128 = 152; on 64 bits
        // the wider handles and their padding raise the 24 to 40, which gives 168.
        EXPECT_EQ(call.recordSize, kShellRecordSize);
        EXPECT_EQ(call.iconId, kIconId);
        EXPECT_EQ(call.window, withWindow ? m_hostWindow.GetSafeHwnd() : nullptr);
        EXPECT_EQ(call.callbackMessage, withMessage ? kCallback : 0u);
    }

    // Wants exactly one recorded call, or none for kNoCall. A mismatch is reported without
    // stopping, so the remaining steps still run.
    void ExpectCalls(const ExpectedCall& expected, Binding binding)
    {
        if (expected.message == kNoCall) {
            EXPECT_TRUE(m_shell.Calls().empty()) << "shell called";
        } else if (m_shell.Calls().size() != 1) {
            ADD_FAILURE() << m_shell.Calls().size() << " shell calls, not one";
        } else {
            ExpectCall(expected, m_shell.Calls()[0], binding);
        }
        // Without this the next step would be judged by this step's calls too.
        m_shell.ClearCalls();
    }

    // Stands before the test body makes an icon and outlives it; with no recorder the shell call
    // is refused and leaves no trace.
    RecordingShell m_shell;
    CWnd m_hostWindow;
    // Never created, so it is a window object without a handle.
    CWnd m_noWindow;
};

TEST_F(TrayIconTest, UpdatesFollowTheTableOfMessagesFlagsAndStates)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        {
            // Lives in an inner block, so that its destructor has made its call before the
            // destruction check below.
            InspectableTrayIcon icon(kIconId);
            Bind(icon, c.binding);
            int number = 0;
            for (const Step& step : c.steps) {
                SCOPED_TRACE("step " + std::to_string(++number));
                // Must come before the update. The refusal waits for the next call, whichever step
                // makes it, so a row may ask for one only where it also expects a call.
                if (step.shellRefuses) m_shell.RefuseNextCall();
                EXPECT_EQ(icon.UpdateIcon(step.resourceId, step.tip), step.result);
                EXPECT_EQ(icon.Record().hIcon, HandleOf(step.after));
                ExpectCalls(step.call, c.binding);
            }
        }
        SCOPED_TRACE("destruction");
        ExpectCalls(c.atDestruction, c.binding);
    }
}

TEST_F(TrayIconTest, TheUpdateRunShowsThenRemovesTheIconAndTheDestructorFindsNothing)
{
    {
        CTrayIcon icon(kIconId);
        icon.SetCallbackTarget(&m_hostWindow, kCallback);
        EXPECT_TRUE(icon.UpdateIcon(kTrayIcon, TEXT("Telmaro - Update")));
        EXPECT_TRUE(icon.UpdateIcon(0, nullptr));
        // The window goes before the icon object, as the block ends only afterwards. A delete from
        // the destructor would come now and show as a third call.
        m_hostWindow.DestroyWindow();
    }
    // Stops the test here if the count is wrong, as the lines below index both calls.
    ASSERT_EQ(m_shell.Calls().size(), 2u);
    EXPECT_EQ(m_shell.Calls()[0].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(m_shell.Calls()[1].message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_NE(m_shell.Calls()[1].window, nullptr);
}

TEST(TrayIconRecord, ANewObjectHoldsOnlyItsSizeAndIdentifier)
{
    RecordingShell shell;
    {
        InspectableTrayIcon icon(kIconId);
        const NOTIFYICONDATAW& record = icon.Record();
        EXPECT_EQ(record.cbSize, kShellRecordSize);
        EXPECT_EQ(record.uID, kIconId);
        EXPECT_EQ(record.hWnd, nullptr);
        EXPECT_EQ(record.uFlags, 0u);
        EXPECT_EQ(record.uCallbackMessage, 0u);
        EXPECT_EQ(record.hIcon, nullptr);
        // The whole field must be zero, not just its first character.
        for (WCHAR c : record.szTip) EXPECT_EQ(c, 0);
    }
    // Checked after the block, so it covers the destructor as well as the constructor.
    EXPECT_TRUE(shell.Calls().empty());
}

TEST(TrayIconRecord, TheRunTimeClassIsNamedAndDerivesFromTheCommandTarget)
{
    CTrayIcon icon(kIconId);
    const CRuntimeClass* cls = icon.GetRuntimeClass();
    // There is one class record per class, so the addresses can be compared.
    ASSERT_EQ(cls, RUNTIME_CLASS(CTrayIcon));
    EXPECT_STREQ(cls->m_lpszClassName, "CTrayIcon");
    EXPECT_EQ(cls->m_nObjectSize, static_cast<int>(sizeof(CTrayIcon)));
    // The schema MFC gives a class that is not serializable; with no create function either,
    // CreateObject must give null.
    EXPECT_EQ(cls->m_wSchema, 0xFFFFu);
    EXPECT_EQ(cls->m_pfnCreateObject, nullptr);
    EXPECT_EQ(cls->CreateObject(), nullptr);
    EXPECT_EQ(cls->GetBaseClass(), RUNTIME_CLASS(CCmdTarget));
    EXPECT_EQ(cls->m_pNextClass, nullptr);
    EXPECT_TRUE(icon.IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    EXPECT_FALSE(icon.IsKindOf(RUNTIME_CLASS(CWnd)));
}

// Runs through a to z and starts again, so 27 characters end in a second a. Neighbours differ,
// which makes a tip cut or shifted by one visible, and no character is a NUL.
WideText Repeated(size_t count)
{
    WideText text;
    for (size_t i = 0; i < count; ++i) text += static_cast<WCHAR>('a' + i % 26);
    return text;
}

// The object in a buffer of guard bytes: a tip that runs past the field shows in the guard.
TEST(TrayIconTip, IsStoredWholeUpTo63CharactersAndCutBeyondWithoutOverrunningTheField)
{
    const unsigned char kGuard = 0xA5;
    const size_t kGuardSize = 256;
    // Closest around the limit: 63 characters and their NUL fill the 64 places, so 64 must lose
    // its last one. Stored uncut, 64 characters would put 2 bytes into the guard and 65 would put
    // 4.
    struct {
        size_t length;
        size_t stored;
    } const rows[] = {{0, 0}, {1, 1}, {16, 16}, {62, 62}, {63, 63}, {64, 63}, {65, 63}, {300, 63}};
    for (const auto& row : rows) {
        SCOPED_TRACE("tip of " + std::to_string(row.length) + " characters");
        alignas(CTrayIcon) unsigned char buffer[sizeof(CTrayIcon) + kGuardSize];
        // Filled before the object is built, so the bytes behind it keep the guard value unless
        // something writes past its end.
        std::memset(buffer, kGuard, sizeof buffer);
        // A new recorder for each row, so the count below starts from nothing.
        RecordingShell shell;
        const WideText tip = Repeated(row.length);
        {
            // Built in place, so its end is known; the derived class adds no data and fits the
            // space of its base.
            InspectableTrayIcon* icon = new (buffer) InspectableTrayIcon(kIconId);
            EXPECT_TRUE(icon->UpdateIcon(kTrayIcon, tip.c_str()));
            const NOTIFYICONDATAW& record = icon->Record();
            // The record ends the object, so the guard starts right after its tip field.
            EXPECT_EQ(reinterpret_cast<const unsigned char*>(&record + 1),
                      buffer + sizeof(CTrayIcon));
            // The NUL must stand right after the last character kept.
            EXPECT_EQ(record.szTip[row.stored], 0);
            EXPECT_EQ(record.szTip[63], 0);
            // Ends the object without freeing the buffer, and makes the delete call that is
            // examined below.
            icon->~InspectableTrayIcon();
        }
        size_t damaged = 0;
        for (size_t i = sizeof(CTrayIcon); i < sizeof buffer; ++i) damaged += buffer[i] != kGuard;
        EXPECT_EQ(damaged, 0u) << "bytes written beyond the object";
        ASSERT_EQ(shell.Calls().size(), 2u);
        EXPECT_EQ(Narrow(shell.Calls()[0].tip.c_str()), Narrow(tip.substr(0, row.stored).c_str()));
        // For the empty tip, row 0, the flag must be absent.
        EXPECT_EQ(shell.Calls()[0].flags & NIF_TIP, row.stored ? static_cast<UINT>(NIF_TIP) : 0u);
        EXPECT_EQ(shell.Calls()[1].tip, shell.Calls()[0].tip) << "the removal resends the tip";
    }
}

// Tries a double click under the icon's own id, another mouse event and a double click under a
// different id. No callback window is bound and no icon is shown, and each must give 0.
TEST(TrayIconEvent, WithoutMenu140ADoubleClickSendsNothingAndOtherEventsAreIgnored)
{
    CTrayIcon icon(kIconId);
    EXPECT_EQ(icon.HandleIconEvent(kIconId, WM_LBUTTONDBLCLK), 0);
    EXPECT_EQ(icon.HandleIconEvent(kIconId, WM_LBUTTONUP), 0);
    EXPECT_EQ(icon.HandleIconEvent(kIconId + 1, WM_LBUTTONDBLCLK), 0);
}

}  // namespace
