// The whole hand-over with the built updater and the stand-in main program, in installs in
// temporary directories: the main program starts an update and ends, the updater waits for
// that, does its file work and starts the new main program, which waits until the updater ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

#include "HandoverTesting.h"
#include "TestProcess.h"
#include "contract/HandoverNames.h"
#include "platform/services/DirectoryLock.h"

namespace {

// One line of a stand-in's record: "<tick count> <process id> <event> <details>".
struct Event {
    unsigned long process = 0;
    std::string name;
    std::string details;
};

std::vector<Event> EventsOf(const std::string& record)
{
    std::vector<Event> events;
    std::istringstream lines(record);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        unsigned long tick = 0;
        Event event;
        fields >> tick >> event.process >> event.name;
        std::getline(fields, event.details);
        if (!event.details.empty() && event.details[0] == ' ') event.details.erase(0, 1);
        events.push_back(event);
    }
    return events;
}

// The events of each instance, by process, in the order the instances started.
std::vector<std::vector<Event>> InstancesOf(const std::string& record)
{
    std::vector<std::vector<Event>> instances;
    std::map<unsigned long, size_t> indexOf;
    for (const Event& event : EventsOf(record)) {
        const auto found = indexOf.find(event.process);
        if (found == indexOf.end()) {
            indexOf[event.process] = instances.size();
            instances.push_back({event});
        } else {
            instances[found->second].push_back(event);
        }
    }
    return instances;
}

std::vector<std::string> NamesOf(const std::vector<Event>& events)
{
    std::vector<std::string> names;
    for (const Event& event : events)
        names.push_back(event.name);
    return names;
}

const Event* Find(const std::vector<Event>& events, const char* name)
{
    for (const Event& event : events)
        if (event.name == name) return &event;
    return nullptr;
}

bool Lists(const Event* end, const char* fileName)
{
    if (!end) return false;
    const std::string files = "," + end->details.substr(end->details.find('=') + 1) + ",";
    return files.find(std::string(",") + fileName + ",") != std::string::npos;
}

// An install: the old main program (a stand-in) in it; in its update directory the updater, a
// new main program (a stand-in again) and a new data file.
class Install {
public:
    explicit Install(LPCWSTR directoryName, bool withNewMainProgram = true)
        : m_install(m_root / directoryName + TEXT("\\")), m_update(m_install + TEXT("update\\"))
    {
        const CString norbe = NorbeExecutable();
        m_updater = m_update + norbe.Mid(norbe.ReverseFind(TEXT('\\')) + 1);
        EXPECT_TRUE(MakeDirectory(m_install) && MakeDirectory(m_update));
        EXPECT_TRUE(CopyProgram(StandInExecutable(), MainProgram()));
        EXPECT_TRUE(CopyProgram(norbe, m_updater));
        if (withNewMainProgram) {
            EXPECT_TRUE(CopyProgram(StandInExecutable(), m_update + TEXT("Telmaro.exe")));
        }
        EXPECT_TRUE(WriteBytes(m_update + TEXT("new.dat"), "new"));
    }

    CString MainProgram() const { return m_install + TEXT("Telmaro.exe"); }
    const CString& UpdateDir() const { return m_update; }
    const CString& Updater() const { return m_updater; }
    CString Installed(LPCWSTR name) const { return m_install + name; }
    std::string Record() const { return ReadBytes(m_install + TEXT("standin.log")); }
    bool FileWorkDone() const { return Exists(Installed(TEXT("new.dat"))); }
    // Whether the main program installed is the one the update brought (a copy of the stand-in).
    bool HasNewMainProgram() const
    {
        return !Exists(m_update + TEXT("Telmaro.exe")) &&
               ReadBytes(MainProgram()) == ReadBytes(StandInExecutable());
    }
    // Whether a line of the log ends in an error code (in any code page: the other lines end in a
    // quoted name).
    bool LogHasErrorLine() const
    {
        std::istringstream lines(Log());
        for (std::string line; std::getline(lines, line);)
            if (line.size() >= 2 && line[line.size() - 2] >= '0' && line[line.size() - 2] <= '9')
                return true;
        return false;
    }
    std::string Log() const { return ReadBytes(Installed(TEXT("update_telmaro.log"))); }
    // Whether the log has come to hold so many lines within the time.
    bool WaitForLogLines(long count, DWORD timeoutMilliseconds) const
    {
        const DWORD start = GetTickCount();
        for (;;) {
            const std::string log = Log();
            if (std::count(log.begin(), log.end(), '\n') >= count) return true;
            if (GetTickCount() - start > timeoutMilliseconds) return false;
            Sleep(5);
        }
    }

    // The record once count instances have ended; what there is after the time-out otherwise.
    std::vector<std::vector<Event>> WaitForEndsOf(size_t count) const
    {
        const DWORD start = GetTickCount();
        for (;;) {
            const std::vector<std::vector<Event>> instances = InstancesOf(Record());
            const size_t ended = std::count_if(
                instances.begin(), instances.end(),
                [](const std::vector<Event>& events) { return Find(events, "end") != nullptr; });
            if (ended >= count || GetTickCount() - start > 60000) return instances;
            Sleep(10);
        }
    }

private:
    TempDir m_root;
    CString m_install;
    CString m_update;
    CString m_updater;
};

// Whether the hand-over mutex exists: some process has it open.
bool HandoverMutexExists()
{
    const CKernelHandle probe(CreateMutexW(nullptr, FALSE, kHandoverMutexName));
    return GetLastError() == ERROR_ALREADY_EXISTS;
}

// Waits until no updater holds the install's lock and nobody has the hand-over mutex open: then
// every updater that had taken the lock has ended, and so has the main program it relaunched.
// Whether the lock could be had, and the mutex went within a minute.
bool UpdatersHaveEnded(const CString& installDir)
{
    {
        const CKernelHandle lock(WaitForDirectoryLock(installDir));
        if (!lock.IsValid()) return false;
    }
    for (const DWORD start = GetTickCount(); HandoverMutexExists(); Sleep(10))
        if (GetTickCount() - start > 60000) return false;
    return true;
}

class HandoverExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const CKernelHandle probe(CreateMutexW(nullptr, FALSE, kHandoverMutexName));
        ASSERT_EQ(GetLastError(), 0u) << "another run is handing over";
    }
};

// The step table of the hand-over, in an install with a blank in its path and in one without:
// the relaunch quotes the main program's path only where the blank needs it.
TEST_F(HandoverExchangeTest, TheMainProgramAndTheUpdaterTakeTurns)
{
    const struct {
        LPCWSTR directoryName;
        bool quoted;
    } cases[] = {{TEXT("install"), false}, {TEXT("in stall"), true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(Narrow(row.directoryName));
        const Install install(row.directoryName);
        const std::string mainProgram = Narrow(install.MainProgram());
        CStartedProgram starter(install.MainProgram(), TEXT("--update --linger=300"));
        ASSERT_TRUE(starter.WaitForEnd(60000));
        EXPECT_EQ(starter.ExitCode(), 0u);

        const std::vector<std::vector<Event>> instances = install.WaitForEndsOf(2);
        ASSERT_EQ(instances.size(), 2u) << install.Record();
        const std::vector<Event>& first = instances[0];
        const std::vector<Event>& relaunched = instances[1];
        EXPECT_EQ(NamesOf(first), (std::vector<std::string>{"start", "update-started", "end"}));
        // Up to the starter's end the updater has done nothing.
        EXPECT_FALSE(Lists(Find(first, "end"), "new.dat")) << install.Record();
        EXPECT_FALSE(Lists(Find(first, "end"), "update_telmaro.log")) << install.Record();

        EXPECT_EQ(NamesOf(relaunched), (std::vector<std::string>{"start", "wait-ended", "end"}));
        EXPECT_EQ(relaunched[0].details,
                  row.quoted ? "\"" + mainProgram + "\" --Restart" : mainProgram + " --Restart");
        EXPECT_TRUE(Lists(Find(relaunched, "end"), "new.dat")) << install.Record();
        EXPECT_TRUE(Lists(Find(relaunched, "end"), "update_telmaro.log")) << install.Record();
        EXPECT_EQ(ReadBytes(install.Installed(TEXT("new.dat"))), "new");
        // The relaunched program's end says nothing of its updater's, whose close of the mutex
        // may come later: the next case must not meet it.
        EXPECT_TRUE(UpdatersHaveEnded(install.Installed(TEXT(""))));
    }
}

TEST_F(HandoverExchangeTest, AKilledStarterLetsTheUpdaterGoOn)
{
    const Install install(TEXT("install"));
    CStartedProgram starter(install.MainProgram(), TEXT("--update --linger=600000"));
    const DWORD start = GetTickCount();
    while (install.Record().find("update-started") == std::string::npos &&
           GetTickCount() - start < 30000)
        Sleep(5);
    Sleep(100);
    EXPECT_FALSE(install.FileWorkDone());
    starter.Kill();

    const std::vector<std::vector<Event>> instances = install.WaitForEndsOf(1);
    ASSERT_EQ(instances.size(), 2u) << install.Record();
    EXPECT_EQ(NamesOf(instances[1]), (std::vector<std::string>{"start", "wait-ended", "end"}));
    EXPECT_TRUE(install.FileWorkDone());
    EXPECT_TRUE(UpdatersHaveEnded(install.Installed(TEXT(""))));
}

TEST_F(HandoverExchangeTest, WithNobodyHoldingTheMutexTheRestartedUpdaterGoesOnAtOnce)
{
    const Install install(TEXT("install"));
    const ProgramResult run =
        RunProgram(install.Updater(), Quoted(install.Updater()) + TEXT(" --Restart"));
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(install.FileWorkDone());
    const std::vector<std::vector<Event>> instances = install.WaitForEndsOf(1);
    ASSERT_EQ(instances.size(), 1u) << install.Record();
    EXPECT_EQ(NamesOf(instances[0]), (std::vector<std::string>{"start", "wait-ended", "end"}));
}

TEST_F(HandoverExchangeTest, WithBothSwitchesTheUpdaterNeitherWaitsNorStartsAnything)
{
    const Install install(TEXT("install"));
    const CKernelHandle owned(CreateMutexW(nullptr, TRUE, kHandoverMutexName));
    const ProgramResult run = RunProgram(
        install.Updater(), Quoted(install.Updater()) + TEXT(" --Restart --TestMe"), 30000);
    EXPECT_TRUE(run.finished);
    EXPECT_FALSE(install.FileWorkDone());
    EXPECT_FALSE(Exists(install.Installed(TEXT("standin.log"))));
}

TEST_F(HandoverExchangeTest, WhileAnotherProcessHasTheMutexOpenNothingIsRelaunched)
{
    const Install install(TEXT("install"));
    CHelperHolding opener(TEXT("open"), kHandoverMutexName);
    ASSERT_EQ(opener.WaitForReady(), "0");
    const ProgramResult run = RunProgram(install.Updater(), Quoted(install.Updater()));
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(install.FileWorkDone());
    EXPECT_FALSE(Exists(install.Installed(TEXT("standin.log"))));
}

TEST_F(HandoverExchangeTest, WhileAnotherProcessOwnsTheMutexTheUpdaterWaitsThenRelaunchesNothing)
{
    const Install install(TEXT("install"));
    CHelperHolding owner(TEXT("create-owned"), kHandoverMutexName);
    ASSERT_EQ(owner.WaitForReady(), "0");
    CStartedProgram updater(install.Updater(), TEXT(""));
    const DWORD start = GetTickCount();
    while (!install.FileWorkDone() && GetTickCount() - start < 30000)
        Sleep(5);
    EXPECT_FALSE(updater.WaitForEnd(300));  // waits at the relaunch
    EXPECT_TRUE(owner.Stop());
    EXPECT_TRUE(updater.WaitForEnd());
    EXPECT_FALSE(Exists(install.Installed(TEXT("standin.log"))));
}

// With no main program installed nor staged the updater stands in no install: it touches
// nothing and starts nothing.
TEST_F(HandoverExchangeTest, WithoutAnyMainProgramNothingIsTouchedOrStarted)
{
    const Install install(TEXT("install"), false);
    ASSERT_TRUE(DeleteFileW(install.MainProgram()));
    const ProgramResult run = RunProgram(install.Updater(), Quoted(install.Updater()));
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(Exists(install.Installed(TEXT("update_telmaro.log"))));
    EXPECT_FALSE(install.FileWorkDone());
    EXPECT_FALSE(Exists(install.MainProgram()));
    EXPECT_FALSE(Exists(install.Installed(TEXT("standin.log"))));
}

// An update that ships no main program keeps the installed one, and starts it again.
TEST_F(HandoverExchangeTest, AnUpdateWithoutANewMainProgramRelaunchesTheInstalledOne)
{
    const Install install(TEXT("install"), false);
    CStartedProgram starter(install.MainProgram(), TEXT("--update --linger=0"));
    ASSERT_TRUE(starter.WaitForEnd(60000));
    const std::vector<std::vector<Event>> instances = install.WaitForEndsOf(2);
    ASSERT_EQ(instances.size(), 2u) << install.Record();
    EXPECT_EQ(NamesOf(instances[1]), (std::vector<std::string>{"start", "wait-ended", "end"}));
    EXPECT_TRUE(Lists(Find(instances[1], "end"), "new.dat")) << install.Record();
    EXPECT_TRUE(Exists(install.MainProgram()));
    EXPECT_TRUE(UpdatersHaveEnded(install.Installed(TEXT(""))));
}

// Two updaters on one install take turns, also while the first waits at its relaunch for a
// hand-over mutex that another process owns: the second touches nothing meanwhile, and once the
// mutex is free both end.
TEST_F(HandoverExchangeTest, ASecondUpdaterWaitsForTheFirstEvenAtItsRelaunch)
{
    const Install install(TEXT("install"));
    CHelperHolding owner(TEXT("create-owned"), kHandoverMutexName);
    ASSERT_EQ(owner.WaitForReady(), "0");
    CStartedProgram first(install.Updater(), TEXT(""));
    ASSERT_TRUE(install.WaitForLogLines(3, 30000)) << install.Log();  // deletion and two moves
    const std::string firstLog = install.Log();

    CStartedProgram second(install.Updater(), TEXT(""));
    EXPECT_FALSE(second.WaitForEnd(1000));
    EXPECT_EQ(install.Log(), firstLog);
    EXPECT_TRUE(Exists(install.MainProgram()));

    EXPECT_TRUE(owner.Stop());
    EXPECT_TRUE(first.WaitForEnd());
    EXPECT_TRUE(second.WaitForEnd());
    // The second found nothing to replace: the first's record stays.
    EXPECT_EQ(install.Log(), firstLog);
    EXPECT_TRUE(install.HasNewMainProgram());
    EXPECT_TRUE(install.FileWorkDone());
    EXPECT_TRUE(UpdatersHaveEnded(install.Installed(TEXT(""))));
}

// A main program that lets the mutex go before it ends still runs from its image, which Windows
// does not let anyone delete: the file work must wait until the starter has ended, or the old
// main program stays and blocks the new one.
TEST_F(HandoverExchangeTest, AStarterThatLivesOnAfterItsReleaseDoesNotBlockItsReplacement)
{
    const Install install(TEXT("install"));
    ASSERT_TRUE(DeleteFileW(install.MainProgram()));
    ASSERT_TRUE(CopyProgram(HelperExecutable(), install.MainProgram()));
    CHelperHolding starter(install.MainProgram(), TEXT("hand-over"), kHandoverMutexName,
                           install.Updater());
    ASSERT_EQ(starter.WaitForReady(), "0");
    // Long enough for the updater to start and meet the running image, were it not waiting.
    install.WaitForLogLines(1, 1500);
    EXPECT_TRUE(starter.Stop());

    // The deletion, and the moves of the new main program and the data file, without a failure.
    ASSERT_TRUE(install.WaitForLogLines(3, 30000)) << install.Log();
    EXPECT_FALSE(install.LogHasErrorLine()) << install.Log();
    EXPECT_TRUE(UpdatersHaveEnded(install.Installed(TEXT(""))));
    EXPECT_TRUE(install.HasNewMainProgram());
    EXPECT_TRUE(install.FileWorkDone());
}

// Only the main program is waited for: another starter (a script, a shell) may in turn be
// waiting for the updater, so the file work goes on while it still runs.
TEST_F(HandoverExchangeTest, AStarterThatIsNotTheMainProgramIsNotWaitedFor)
{
    const Install install(TEXT("install"));
    CHelperHolding starter(HelperExecutable(), TEXT("hand-over"), kHandoverMutexName,
                           install.Updater());
    ASSERT_EQ(starter.WaitForReady(), "0");
    EXPECT_TRUE(install.WaitForLogLines(3, 30000)) << install.Log();
    EXPECT_TRUE(install.FileWorkDone());
    EXPECT_TRUE(starter.Stop());
    EXPECT_TRUE(UpdatersHaveEnded(install.Installed(TEXT(""))));
}

// Two instances of the main program that hand over together start two updaters on one install:
// the updaters take turns, and the update comes out whole.
TEST_F(HandoverExchangeTest, TwoMainProgramsHandingOverTogetherLoseNothing)
{
    const Install install(TEXT("install"));
    const int kFiles = 500;
    const auto nameOf = [](int i) {
        CString name;
        name.Format(TEXT("data-%04d.dat"), i);
        return name;
    };
    for (int i = 0; i < kFiles; ++i)
        WriteBytes(install.UpdateDir() + nameOf(i), Narrow(nameOf(i)));

    CStartedProgram one(install.MainProgram(), TEXT("--update --linger=0"));
    CStartedProgram two(install.MainProgram(), TEXT("--update --linger=0"));
    ASSERT_TRUE(one.WaitForEnd(60000));
    ASSERT_TRUE(two.WaitForEnd(60000));
    // Both updaters run by now. Once nothing is left to move, the one that moved it all has taken
    // the lock, and the other has no more to do than its turn.
    for (const DWORD start = GetTickCount(); ListNames(install.UpdateDir()).size() > 1; Sleep(10))
        if (GetTickCount() - start > 60000) break;
    ASSERT_TRUE(UpdatersHaveEnded(install.Installed(TEXT(""))));

    int lost = 0;
    for (int i = 0; i < kFiles; ++i)
        if (ReadBytes(install.Installed(nameOf(i))) != Narrow(nameOf(i))) ++lost;
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(install.HasNewMainProgram());
    EXPECT_EQ(ReadBytes(install.Installed(TEXT("new.dat"))), "new");
    EXPECT_EQ(ListNames(install.UpdateDir()).size(), 1u);  // the updater
}

}  // namespace
