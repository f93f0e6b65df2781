// The Linux notification area under faults the real X server can be made to show: no display,
// no tray, no X library, a tray that restarts, a server that goes away. The tests share one X
// server (Xvfb) and start trays (trayer) of their own, so they may kill them; the test that kills
// its server has one of its own.
#include "X11Harness.h"

#include <sys/stat.h>

#include <cstddef>
#include <fstream>
#include <sstream>

#include "SampleInstall.h"
#include "TestFiles.h"
#include "platform/linux/gui/IconImage.h"
#include "platform/linux/gui/IconScaling.h"

namespace {


// The X server the tests share, named by DISPLAY for the whole program. A test that changes
// DISPLAY puts it back; every test ends its trays and icons.
class SharedXServer : public ::testing::Environment {
public:
    static bool Ready() { return s_server && s_server->Ready(); }

    void SetUp() override
    {
        // The program's run of one test in a child of its own needs no server.
        if (!std::getenv(kChildPart)) s_server.reset(new OwnXServer);
    }
    void TearDown() override { s_server.reset(); }

    static constexpr const char* kChildPart = "NORBE_TEST_CALL_AFTER_THE_TRAY";

private:
    static std::unique_ptr<OwnXServer> s_server;
};

std::unique_ptr<OwnXServer> SharedXServer::s_server;
::testing::Environment* const kSharedXServer =
    ::testing::AddGlobalTestEnvironment(new SharedXServer);


// An icon record as the tray icon class fills it, with a picture of its own.
struct ShellIcon {
    NOTIFYICONDATAW record = {};
    explicit ShellIcon(UINT id, HICON icon)
    {
        record.cbSize = sizeof(record);
        record.uID = id;
        record.uFlags = NIF_ICON | NIF_TIP;
        record.hIcon = icon;
        const char16_t tip[] = u"Telmaro - Update";
        std::copy(std::begin(tip), std::end(tip), record.szTip);
    }
    BOOL Send(DWORD message) { return Shell_NotifyIconW(message, &record); }
};

HICON ProgramTrayIcon() { return LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(129)); }

TEST(X11Shell, WithoutADisplayOrATrayAnIconIsRefusedAtOnce)
{
    ShellIcon icon(1, ProgramTrayIcon());
    {
        const char* display = std::getenv("DISPLAY");
        const std::string previous = display ? display : "";
        unsetenv("DISPLAY");
        SetLastError(0);
        EXPECT_FALSE(icon.Send(NIM_ADD));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY)) << "no DISPLAY";
        setenv("DISPLAY", ":240", 1);  // a server nobody runs
        SetLastError(0);
        EXPECT_FALSE(icon.Send(NIM_ADD));
        // Refused as not ready, or, on a machine too busy for the tray thread to have tried
        // within the bound, as timed out: never waited for longer.
        const DWORD noServer = GetLastError();
        EXPECT_TRUE(noServer == ERROR_NOT_READY || noServer == ERROR_TIMEOUT)
            << "no server: " << noServer;
        if (previous.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", previous.c_str(), 1);
    }
    ASSERT_TRUE(SharedXServer::Ready());
    SetLastError(0);
    EXPECT_FALSE(icon.Send(NIM_ADD));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY)) << "no tray";
    SetLastError(0);
    EXPECT_FALSE(icon.Send(NIM_MODIFY));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(icon.Send(NIM_DELETE));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(icon.Send(7));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(X11Shell, IconsAreKnownByOwnerAndNumber)
{
    ASSERT_TRUE(SharedXServer::Ready());
    std::unique_ptr<Child> tray = StartTray();
    ShellIcon first(1, ProgramTrayIcon());
    ShellIcon again(1, ProgramTrayIcon());
    ShellIcon second(2, ProgramTrayIcon());
    EXPECT_TRUE(first.Send(NIM_ADD));
    SetLastError(0);
    EXPECT_FALSE(again.Send(NIM_ADD));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    again.record.hWnd = reinterpret_cast<HWND>(0x1234);  // another owner's icon 1
    EXPECT_TRUE(again.Send(NIM_ADD));
    EXPECT_TRUE(second.Send(NIM_ADD));
    EXPECT_EQ(Probe("count", "3")["docked"], "3");
    EXPECT_TRUE(first.Send(NIM_DELETE));
    EXPECT_TRUE(again.Send(NIM_DELETE));
    EXPECT_FALSE(again.Send(NIM_DELETE));
    EXPECT_TRUE(second.Send(NIM_MODIFY));
    EXPECT_EQ(Probe("inspect")["picture"], "ok");
    EXPECT_TRUE(second.Send(NIM_DELETE));
    EXPECT_EQ(Probe("gone")["gone"], "1");
}

TEST(X11Shell, AModifiedIconIsRepaintedAndAnIconWithoutPictureShowsNone)
{
    ASSERT_TRUE(SharedXServer::Ready());
    std::unique_ptr<Child> tray = StartTray();
    ShellIcon icon(1, nullptr);
    EXPECT_TRUE(icon.Send(NIM_ADD));
    EXPECT_EQ(Probe("inspect")["picture"], "neither navy nor yellow");
    icon.record.hIcon = ProgramTrayIcon();
    EXPECT_TRUE(icon.Send(NIM_MODIFY));
    EXPECT_EQ(Probe("inspect")["picture"], "ok");
    EXPECT_TRUE(icon.Send(NIM_DELETE));
}

TEST(X11Shell, AnIconOutlivesItsTrayAndDocksInTheNextOne)
{
    ASSERT_TRUE(SharedXServer::Ready());
    std::unique_ptr<Child> tray = StartTray();
    ShellIcon icon(1, ProgramTrayIcon());
    ASSERT_TRUE(icon.Send(NIM_ADD));
    EXPECT_EQ(Probe("inspect")["docked"], "1");
    tray.reset();
    std::map<std::string, std::string> gone = Probe("gone");
    EXPECT_EQ(gone["gone"], "1");
    tray = StartTray();
    std::map<std::string, std::string> back = Probe("inspect");
    EXPECT_EQ(back["docked"], "1");
    EXPECT_EQ(back["picture"], "ok");
    EXPECT_TRUE(icon.Send(NIM_DELETE));
}

// The X library ends a program whose server goes away, unless told otherwise: ours goes on.
TEST(X11Shell, ALostServerFailsTheCallsAndTheProgramGoesOn)
{
    OwnXServer server;
    ASSERT_TRUE(server.Ready());
    std::unique_ptr<Child> tray = StartTray();
    ShellIcon icon(1, ProgramTrayIcon());
    ASSERT_TRUE(icon.Send(NIM_ADD));
    tray.reset();
    server.Kill();
    SetLastError(0);
    EXPECT_FALSE(icon.Send(NIM_MODIFY));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
    EXPECT_FALSE(icon.Send(NIM_DELETE));
    SetLastError(0);
    EXPECT_FALSE(icon.Send(NIM_ADD)) << "the server is still gone";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
}

// A machine without the X library: the updater runs all the same, showing nothing.
TEST(X11Shell, WithoutTheXLibraryAnUpdateCompletesAndShowsNothing)
{
    ASSERT_TRUE(SharedXServer::Ready());
    std::unique_ptr<Child> tray = StartTray();
    TempDir libraries;
    WriteBytes(libraries / TEXT("libX11.so.6"), "not a library");  // what dlopen then finds
    std::string path;
    for (WCHAR c : std::u16string(libraries.Path().GetString())) path += c == '\\' ? '/' : char(c);
    setenv("LD_LIBRARY_PATH", path.c_str(), 1);
    SampleInstall sample;
    WriteBytes(sample.Installed(TEXT("Telmaro.exe")), "old main program");
    WriteBytes(sample.Staged(TEXT("data.bin")), "new data");
    const ProgramResult result = sample.Run(TEXT(""));
    // Each icon of a program without the library is refused as unsupported, the second too,
    // once the tray thread has given up on the library.
    Child icons({TRAY_START_PROBE_PATH, "unsupported"});
    const int iconsRefused = icons.Wait();
    unsetenv("LD_LIBRARY_PATH");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_TRUE(sample.LogIs({MoveMessage(TEXT("data.bin"))}));  // no new main program staged
    EXPECT_EQ(iconsRefused, 0) << "7: an icon was not refused as unsupported";
}


// Whatever the display does, the update runs as it does without one: every file moved, the log
// whole, the program ended.
TEST(X11Shell, AServerThatIsSilentClosesOrAnswersLateHoldsNoUpdateUp)
{
    ASSERT_TRUE(SharedXServer::Ready());
    const std::string realDisplay = std::getenv("DISPLAY");
    std::unique_ptr<Child> tray = StartTray();
    struct {
        const char* name;
        Behaviour behaviour;
        bool pathForm;
    } const rows[] = {
        {"silent, abstract socket", Behaviour::Silent, false},
        {"silent, socket file", Behaviour::Silent, true},
        {"closes at once", Behaviour::Closing, false},
        {"answers 400 ms late", Behaviour::Late, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeDisplay display(row.behaviour, row.pathForm, realDisplay);
        ASSERT_FALSE(display.Display().empty()) << "no free display number";
        setenv("DISPLAY", display.Display().c_str(), 1);
        SampleInstall sample;
        WriteBytes(sample.Installed(TEXT("Telmaro.exe")), "old main program");
        WriteBytes(sample.Staged(TEXT("data.bin")), "new data");
        const ProgramResult result = sample.Run(TEXT(""));
        setenv("DISPLAY", realDisplay.c_str(), 1);
        ASSERT_TRUE(result.finished) << "the updater was still running after a minute";
        EXPECT_EQ(result.exitCode, 0u);
        EXPECT_TRUE(sample.LogIs({MoveMessage(TEXT("data.bin"))}));  // no new main program staged
        EXPECT_EQ(ReadBytes(sample.Installed(TEXT("data.bin"))), "new data");
    }
    EXPECT_EQ(Probe("gone")["gone"], "1") << "no icon is left behind in the real tray";
}

// A program that uses the notification area has the X library loaded as it starts, before any
// window or icon: loaded on the first window, it held the dynamic loader's lock while the
// update ran. A server is reached only for an icon, so a run that shows none (the self-test)
// touches no display.
TEST(X11Shell, TheXLibraryIsLoadedAtTheStartAndAServerIsReachedOnlyForAnIcon)
{
    QueueingDisplay display;
    ASSERT_FALSE(display.Display().empty()) << "no free display number";
    const char* previous = std::getenv("DISPLAY");
    const std::string previousDisplay = previous ? previous : "";
    setenv("DISPLAY", display.Display().c_str(), 1);
    Child loads({TRAY_START_PROBE_PATH, "loads"});
    EXPECT_EQ(loads.Wait(), 0) << "5: the X library was never loaded; 6: removing an icon never "
                                  "shown did not fail as for an icon not shown";
    EXPECT_EQ(display.Count(), 0) << "a connection with no icon";
    SampleInstall sample;
    const ProgramResult selfTest = sample.Run(TEXT("--TestMe"));
    EXPECT_TRUE(selfTest.finished);
    EXPECT_EQ(selfTest.exitCode, 0u);
    EXPECT_EQ(display.Count(), 0) << "the self-test reached the display";
    Child add({TRAY_START_PROBE_PATH, "add"});
    EXPECT_EQ(add.Wait(), 0);
    EXPECT_EQ(display.Count(), 1) << "the icon's connection";
    if (previousDisplay.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", previousDisplay.c_str(), 1);
}

// The removal of an icon is sent, not waited for: a program removes its last icon as it ends,
// and the server carries the removal out all the same.
TEST(X11Shell, AnIconIsRemovedWithoutWaitingForTheServersAnswer)
{
    ASSERT_TRUE(SharedXServer::Ready());
    const std::string realDisplay = std::getenv("DISPLAY");
    std::unique_ptr<Child> tray = StartTray();
    {
        FakeDisplay relay(Behaviour::Relaying, false, realDisplay);
        ASSERT_FALSE(relay.Display().empty()) << "no free display number";
        setenv("DISPLAY", relay.Display().c_str(), 1);
        ShellIcon icon(1, ProgramTrayIcon());
        const BOOL added = icon.Send(NIM_ADD);
        setenv("DISPLAY", realDisplay.c_str(), 1);  // the probe's, and every later connection's
        ASSERT_TRUE(added) << "error " << GetLastError();
        EXPECT_EQ(Probe("inspect")["docked"], "1");
        relay.HoldAnswers();
        SetLastError(0);
        EXPECT_TRUE(icon.Send(NIM_DELETE)) << "error " << GetLastError();
        EXPECT_EQ(Probe("gone")["gone"], "1");
    }
    // With the relay gone the tray thread's connection is lost and the thread ends; the next
    // icon is shown by a thread of its own.
    ShellIcon again(1, ProgramTrayIcon());
    EXPECT_TRUE(Eventually([&] { return again.Send(NIM_ADD) != FALSE; }));
    EXPECT_TRUE(again.Send(NIM_DELETE));
}

// Run at the program's end after the tray's own exit handler: the icon's removal answers as
// for an icon not shown. The exit code says how it went.
void RemoveTheIconAtExit()
{
    ShellIcon icon(1, nullptr);
    const bool refused = !icon.Send(NIM_DELETE) && GetLastError() == ERROR_FILE_NOT_FOUND;
    _exit(refused ? 0 : 4);
}

// A call whose server went silent runs out; the tray thread then ends (its connection closed
// under it) and is joined at the program's end. A call after that, from a later exit handler or
// a static's destructor, finds no icon and no thread, and must not take the one that ran out
// for a thread still busy with it.
void CallAfterTheTrayHasEnded()
{
    auto display = std::make_unique<FakeDisplay>(Behaviour::Silent, false);
    if (display->Display().empty()) _exit(2);
    setenv("DISPLAY", display->Display().c_str(), 1);
    std::atexit(&RemoveTheIconAtExit);  // before the tray's: it runs after it
    ShellIcon icon(1, nullptr);
    if (icon.Send(NIM_ADD) || GetLastError() != ERROR_TIMEOUT) _exit(3);
    display.reset();  // the held connection closes: the thread's connection fails, and it ends
    std::exit(0);
}

TEST(X11Shell, ACallAtTheProgramsEndAfterOneThatRanOutFindsNoIcon)
{
    const char* const kChildPart = SharedXServer::kChildPart;
    if (std::getenv(kChildPart)) CallAfterTheTrayHasEnded();
    // The calls run in a fresh process of this program, which has had no tray thread yet.
    setenv(kChildPart, "1", 1);
    Child child({"/proc/self/exe",
                 "--gtest_filter=X11Shell.ACallAtTheProgramsEndAfterOneThatRanOutFindsNoIcon"});
    unsetenv(kChildPart);
    EXPECT_EQ(child.Wait(), 0) << "2: no display made; 3: the add did not run out; 4: the "
                                  "removal did not answer as for no icon; -1: the program crashed";
}

TEST(IconFitting, KeepsTheAspectCentresAndTakesThePixelUnderEachCentre)
{
    IconImage wide;
    wide.width = 4;
    wide.height = 2;
    wide.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    for (uint32_t& pixel : wide.pixels) pixel |= 0xFF000000u;
    struct {
        int width, height;
        std::vector<uint32_t> expected;  // low bytes; 0 is a transparent margin
    } const rows[] = {
        {4, 2, {1, 2, 3, 4, 5, 6, 7, 8}},
        {8, 4, {1, 1, 2, 2, 3, 3, 4, 4, 1, 1, 2, 2, 3, 3, 4, 4,
                5, 5, 6, 6, 7, 7, 8, 8, 5, 5, 6, 6, 7, 7, 8, 8}},
        {4, 4, {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0}},
        {2, 1, {6, 8}},  // each centre lies on a source edge: the later pixel
        {6, 2, {0, 1, 2, 3, 4, 0, 0, 5, 6, 7, 8, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        const IconImage fitted = FittedIcon(wide, row.width, row.height);
        ASSERT_EQ(fitted.width, row.width);
        ASSERT_EQ(fitted.height, row.height);
        std::vector<uint32_t> low;
        for (uint32_t pixel : fitted.pixels) low.push_back(pixel & 0xFFFFFF);
        EXPECT_EQ(low, row.expected);
    }
    EXPECT_TRUE(FittedIcon(wide, 0, 5).pixels.empty());
    EXPECT_TRUE(FittedIcon(IconImage(), 16, 16).pixels.empty());
}

}  // namespace
