// The icon in a real notification area: trayer on the test display hosts it, tray_show shows it
// as the update run does, and tray_probe looks at it from the X server's side. The display is
// the one NORBE_TEST_DISPLAY_NAME names (the test scripts start one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "BackgroundProgram.h"
#include "RollbackInstall.h"
#include "SampleInstall.h"
#include "TestFiles.h"
#include "TestProcess.h"
#include "TrayEnvironment.h"
#include "platform/system/ScopedHandle.h"

namespace {

const DWORD kPatience = 60000;

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A program left running while the test goes on; ended at the latest when the object goes.
// Wine starts a Linux program without giving a handle to it, so for those the test waits for
// the files they write instead.
class StartedProgram {
public:
    StartedProgram(const CString& image, const CString& arguments)
    {
        CString line = WCHAR('"') + image + TEXT("\" ") + arguments;
        std::basic_string<WCHAR> commandLine(line.GetString());
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        m_started = CreateProcessW(image, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &process) != FALSE;
        m_process.Reset(process.hProcess);
        m_thread.Reset(process.hThread);
    }
    ~StartedProgram()
    {
        if (!AwaitEnd(kPatience)) TerminateProcess(m_process, 1);
    }

    bool Started() const { return m_started; }
    // True once it has ended, or at once when there is no handle to wait on.
    bool AwaitEnd(DWORD milliseconds) const
    {
        return !m_process.IsValid() ||
               WaitForSingleObject(m_process, milliseconds) == WAIT_OBJECT_0;
    }

private:
    bool m_started = false;
    CKernelHandle m_process;
    CKernelHandle m_thread;
};

// A directory that the test, its programs and the probe all reach: the programs by their own
// path to it, the probe by the Linux one.
class MeetingPlace {
public:
    MeetingPlace()
    {
        static unsigned serial = 0;
        std::ostringstream path;
        path << "/tmp/norbe-tray-" << GetCurrentProcessId() << "-" << serial++;
        m_linuxPath = path.str();
        m_path = PathOfLinuxPath(m_linuxPath);
        RemoveTree(m_path);
        MakeDirectory(m_path);
    }
    ~MeetingPlace() { RemoveTree(m_path); }

    const std::string& LinuxPath() const { return m_linuxPath; }
    const CString& Path() const { return m_path; }
    CString File(LPCWSTR name) const { return m_path + TEXT("\\") + name; }

    void Signal(LPCWSTR name) const { WriteBytes(File(name), "go"); }
    // The file's text once it is there; empty after the test's patience.
    std::string Await(LPCWSTR name) const
    {
        for (DWORD waited = 0; waited < kPatience; waited += 20) {
            if (Exists(File(name))) return ReadBytes(File(name));
            Sleep(20);
        }
        ADD_FAILURE() << Narrow(name) << " never came";
        return "";
    }
    // "key=value" lines.
    std::map<std::string, std::string> Fields(LPCWSTR name) const
    {
        std::map<std::string, std::string> fields;
        std::istringstream lines(Await(name));
        for (std::string line; std::getline(lines, line);) {
            const size_t equals = line.find('=');
            if (equals == std::string::npos) continue;
            fields[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return fields;
    }

private:
    std::string m_linuxPath;
    CString m_path;
};

CString Probe() { return PathOfLinuxPath(TRAY_PROBE_PATH); }

CString Argument(const std::string& text)
{
    CString argument;
    for (char c : text)
        argument += static_cast<WCHAR>(c);
    return argument;
}

// trayer on the test display for the length of a test.
class RealTray : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string display = Environment("NORBE_TEST_DISPLAY_NAME");
        if (display.empty()) {
            GTEST_SKIP() << "no test display: NORBE_TEST_DISPLAY_NAME is not set";
        }
        SetEnvironment("DISPLAY", display.c_str());
        StartDesktopOnDisplay();
        m_tray.reset(new StartedProgram(Probe(), TEXT("host ") + Argument(m_place.LinuxPath())));
        ASSERT_TRUE(m_tray->Started());
        ASSERT_EQ(m_place.Await(TEXT("tray-ready")), "ready");
    }

    void TearDown() override
    {
        if (!m_tray) return;
        m_place.Signal(TEXT("tray-stop"));
        EXPECT_EQ(m_place.Await(TEXT("tray-stopped")), "stopped");
    }

    // Runs the probe's command and gives what it found.
    std::map<std::string, std::string> Look(const char* command, LPCWSTR result)
    {
        StartedProgram probe(Probe(),
                             Argument(command) + WCHAR(' ') + Argument(m_place.LinuxPath()));
        EXPECT_TRUE(probe.Started()) << command;
        return m_place.Fields(result);
    }

    MeetingPlace m_place;
    std::unique_ptr<StartedProgram> m_tray;
};

TEST_F(RealTray, TheIconDocksWithItsPictureAndLeavesWhenRemoved)
{
    StartedProgram show(TEXT(TRAY_SHOW_PATH), m_place.Path());
    ASSERT_TRUE(show.Started());
    EXPECT_EQ(m_place.Await(TEXT("shown")), "1") << "the add succeeds";

    std::map<std::string, std::string> docked = Look("inspect", TEXT("inspection"));
    EXPECT_EQ(docked["docked"], "1") << "(under Wine: does the prefix's explorer.exe, which holds "
                                        "the icons, run on the test display?)";
    EXPECT_EQ(docked["picture"], "ok") << "a window of " << docked["size"];
    EXPECT_EQ(docked["name"], DockedIconWindowName());
    EXPECT_EQ(docked["host-visible"], "0") << "the host window stays hidden";

    m_place.Signal(TEXT("remove"));
    EXPECT_EQ(m_place.Await(TEXT("removed")), "1") << "the removal succeeds";
    EXPECT_EQ(Look("gone", TEXT("gone"))["gone"], "1");
    m_place.Signal(TEXT("end"));
    EXPECT_TRUE(show.AwaitEnd(kPatience));
}

// The sample update of the run tests: an old main program, new files, one in a sub-directory.
void Stage(SampleInstall& sample)
{
    WriteBytes(sample.Installed(TEXT("Telmaro.exe")), "old main program");
    WriteBytes(sample.Installed(TEXT("data.bin")), "old data");
    WriteBytes(sample.Staged(TEXT("Telmaro.exe")), "new main program");
    WriteBytes(sample.Staged(TEXT("data.bin")), "new data");
    WriteBytes(sample.Staged(TEXT("read me.txt")), "notes");
}

// The log a complete run of the staged update writes.
std::vector<CString> ExpectedLog(const SampleInstall& sample) { return sample.CleanRunMessages(); }

void ExpectCompleteUpdate(SampleInstall& sample)
{
    const std::vector<CString> expected = ExpectedLog(sample);
    const ProgramResult result = sample.Run(TEXT(""));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_TRUE(sample.LogIs(expected));
    EXPECT_EQ(ReadBytes(sample.Installed(TEXT("Telmaro.exe"))), "new main program");
    EXPECT_EQ(ReadBytes(sample.Installed(TEXT("read me.txt"))), "notes");
    EXPECT_EQ(ListNames(sample.UpdateDir()).size(), 1u) << "only the updater stays";
}

TEST_F(RealTray, AnUpdateShowingItsIconCompletesAndLeavesNoIcon)
{
    SampleInstall sample;
    Stage(sample);
    ExpectCompleteUpdate(sample);
    EXPECT_EQ(Look("gone", TEXT("gone"))["gone"], "1");
}

// While the updater watches a new main program that is to confirm, it shows nothing: the icon
// is gone before the new program may run. That the watch was still on is shown by what follows:
// the program ends unconfirmed and the watching updater undoes the update.
TEST_F(RealTray, TheIconIsGoneWhileTheUpdaterWatchesTheNewMainProgram)
{
    RollbackInstall install("linger");
    BackgroundProgram updater(install.Updater(),
                              install.UpdaterCommandLine(TEXT("--Restart --ConfirmWithin=600")));
    ASSERT_TRUE(updater.Started());
    ASSERT_TRUE(install.WaitForRecordLine("linger started restart=1")) << install.Record();
    EXPECT_EQ(Look("gone", TEXT("gone"))["gone"], "1");

    ASSERT_TRUE(install.StopLingering()) << install.Record();
    EXPECT_TRUE(install.WaitForRecord(
        "linger started restart=1\nlinger ended\nold started restart=1\nold ended\n"))
        << install.Record();
    EXPECT_TRUE(updater.Wait().finished);
    EXPECT_TRUE(install.OldStandsWithNewStaged());
}

// The same update with no display at all: the icon fails to show and nothing else changes.
TEST(WithoutADisplay, AnUpdateCompletesWithTheSameLog)
{
    const std::string display = Environment("DISPLAY");
    SetEnvironment("DISPLAY", nullptr);
    SampleInstall sample;
    Stage(sample);
    ExpectCompleteUpdate(sample);
    SetEnvironment("DISPLAY", display.empty() ? nullptr : display.c_str());
}

}  // namespace
