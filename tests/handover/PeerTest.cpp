// The main program's side of the hand-over, with the stand-in main program built on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "HandoverTesting.h"
#include "TestProcess.h"
#include "contract/HandoverNames.h"

namespace {

std::string WithSlashes(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

class PeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CopyProgram(StandInExecutable(), m_install / TEXT("Telmaro.exe")));
    }
    std::string Record() const { return ReadBytes(m_install / TEXT("standin.log")); }

    TempDir m_install;
};

// Started by the updater, the main program goes on only once the updater lets the mutex go.
TEST_F(PeerTest, TheRestartedStandInWaitsUntilTheUpdaterLetsGo)
{
    const CKernelHandle updaterHold(CreateMutexW(nullptr, TRUE, kHandoverMutexName));
    ASSERT_EQ(GetLastError(), 0u) << "another run is handing over";
    CStartedProgram standIn(m_install / TEXT("Telmaro.exe"), TEXT("--Restart"));
    ASSERT_TRUE(standIn.Started()) << standIn.StartError();
    const DWORD start = GetTickCount();
    while (Record().find(" start ") == std::string::npos && GetTickCount() - start < 30000)
        Sleep(5);
    Sleep(200);
    EXPECT_EQ(Record().find("wait-ended"), std::string::npos) << Record();

    ReleaseMutex(updaterHold);
    ASSERT_TRUE(standIn.WaitForEnd());
    EXPECT_NE(Record().find("wait-ended waited=1"), std::string::npos) << Record();
}

// An updater that ends without giving the mutex back, or is killed, frees it all the same.
TEST_F(PeerTest, TheRestartedStandInGoesOnOnceTheUpdaterEndsWithoutALetGo)
{
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "ended");
        DeleteFileW(m_install / TEXT("standin.log"));
        CHelperHolding updater(TEXT("create-owned"), kHandoverMutexName);
        ASSERT_EQ(updater.WaitForReady(), "0");
        CStartedProgram standIn(m_install / TEXT("Telmaro.exe"), TEXT("--Restart"));
        ASSERT_TRUE(standIn.Started()) << standIn.StartError();
        if (killed) {
            updater.Kill();
        } else {
            ASSERT_TRUE(updater.Stop());
        }
        ASSERT_TRUE(standIn.WaitForEnd());
        EXPECT_NE(Record().find("wait-ended"), std::string::npos) << Record();
    }
}

TEST_F(PeerTest, WithoutAnUpdaterHoldingTheMutexTheStandInGoesOnAtOnce)
{
    CStartedProgram standIn(m_install / TEXT("Telmaro.exe"), TEXT("--Restart"));
    ASSERT_TRUE(standIn.WaitForEnd());
    EXPECT_NE(Record().find("wait-ended waited=0"), std::string::npos) << Record();
}

// The updater gives "--Restart" as an argument of its own; the word inside another argument, or
// in the program's own path, says nothing about who started it.
TEST_F(PeerTest, OnlyARestartArgumentMeansTheUpdaterStartedTheProgram)
{
    const CString telmaro = m_install / TEXT("Telmaro.exe");
    const CString inRestartDirectory = m_install / TEXT("--Restart\\Telmaro.exe");
    ASSERT_TRUE(MakeDirectory(m_install / TEXT("--Restart")));
    ASSERT_TRUE(CopyProgram(StandInExecutable(), inRestartDirectory));
    struct Case {
        const CString& program;
        LPCWSTR arguments;
        bool restarted;
    };
    const Case cases[] = {
        {telmaro, TEXT("--Restart"), true},
        {telmaro, TEXT("--linger=0 --Restart"), true},
        {telmaro, TEXT("\"--Restart\""), true},
        {telmaro, TEXT("--Restarted"), false},
        {telmaro, TEXT("x--Restart"), false},
        {inRestartDirectory, TEXT(""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.program) + " " + Narrow(c.arguments));
        const CString record = c.program.Left(c.program.ReverseFind(TEXT('\\')) + 1) +
                               TEXT("standin.log");
        DeleteFileW(record);
        CStartedProgram standIn(c.program, c.arguments);
        ASSERT_TRUE(standIn.WaitForEnd());
        const std::string events = ReadBytes(record);
        EXPECT_EQ(events.find("wait-ended") != std::string::npos, c.restarted) << events;
    }
}

// One hand-over from the main program of install, which ends linger milliseconds after it has
// started the updater (another stand-in, which records its command line and its wait): while it
// runs it owns the mutex. The updater's record once it has ended. False when the main program
// ended before the probe of the mutex or before the updater's wait, as a loaded machine may end
// it: then the run shows nothing of the hold either way.
bool HandOverWithLinger(const CString& install, DWORD linger, std::string& updaterRecord)
{
    const auto record = [&](LPCWSTR name) { return ReadBytes(install + name); };
    CString arguments;
    arguments.Format(TEXT("--update --linger=%u"), static_cast<unsigned>(linger));
    CStartedProgram mainProgram(install + TEXT("Telmaro.exe"), arguments);
    EXPECT_TRUE(mainProgram.Started()) << mainProgram.StartError();
    const DWORD start = GetTickCount();
    while (record(TEXT("standin.log")).find("update-started") == std::string::npos &&
           GetTickCount() - start < 30000)
        Sleep(5);
    DWORD probeError = 0;
    DWORD probeWait = 0;
    {
        const CKernelHandle probe(CreateMutexW(nullptr, FALSE, kHandoverMutexName));
        probeError = GetLastError();
        probeWait = WaitForSingleObject(probe, 0);
    }
    const bool ranPastTheProbe = !mainProgram.WaitForEnd(0);
    if (ranPastTheProbe) {
        EXPECT_EQ(probeError, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        EXPECT_EQ(probeWait, static_cast<DWORD>(WAIT_TIMEOUT)) << record(TEXT("standin.log"));
    }
    EXPECT_TRUE(mainProgram.WaitForEnd(linger + 30000));
    EXPECT_EQ(mainProgram.ExitCode(), 0u);

    const DWORD waitStart = GetTickCount();
    while (record(TEXT("update\\standin.log")).find(" end ") == std::string::npos &&
           GetTickCount() - waitStart < 30000)
        Sleep(5);
    // The path as the system spells it: on Linux with slashes.
    updaterRecord = WithSlashes(record(TEXT("update\\standin.log")));
    return ranPastTheProbe && updaterRecord.find("wait-ended waited=1") != std::string::npos;
}

// The updater's path is quoted only where a blank needs it. A run that shows nothing is made
// again with a longer linger; a main program that lets go too early fails at every length.
TEST_F(PeerTest, HandingOverStartsTheUpdaterWithRestartAndOwnsTheMutexUntilTheEnd)
{
    const CString norbe = NorbeExecutable();
    const CString updaterName = norbe.Mid(norbe.ReverseFind(TEXT('\\')) + 1);
    const struct {
        LPCWSTR directoryName;
        bool quoted;
    } cases[] = {{TEXT("install"), false}, {TEXT("in stall"), true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(Narrow(row.directoryName));
        CString updater;
        std::string updaterRecord;
        int attempt = 0;
        for (const DWORD linger : {500u, 4000u, 30000u}) {
            CString install;
            install.Format(TEXT("%s%s-%d\\"), static_cast<LPCWSTR>(m_install.Path()),
                           row.directoryName, attempt++);
            updater = install + TEXT("update\\") + updaterName;
            ASSERT_TRUE(MakeDirectory(install));
            ASSERT_TRUE(MakeDirectory(install + TEXT("update")));
            ASSERT_TRUE(CopyProgram(StandInExecutable(), install + TEXT("Telmaro.exe")));
            ASSERT_TRUE(CopyProgram(StandInExecutable(), updater));
            if (HandOverWithLinger(install, linger, updaterRecord)) break;
        }
        const std::string path = WithSlashes(Narrow(updater));
        const std::string launch = row.quoted ? "\"" + path + "\"" : path;
        EXPECT_NE(updaterRecord.find(" start " + launch + " --Restart\n"), std::string::npos)
            << updaterRecord;
        EXPECT_NE(updaterRecord.find("wait-ended waited=1"), std::string::npos) << updaterRecord;
    }
}

TEST_F(PeerTest, AFailedHandOverEndsTheMainProgramsHoldToo)
{
    CStartedProgram mainProgram(m_install / TEXT("Telmaro.exe"), TEXT("--update --linger=0"));
    ASSERT_TRUE(mainProgram.WaitForEnd());
    EXPECT_EQ(mainProgram.ExitCode(), 1u);
    // The system's own code for a missing file (errno on Linux, a Windows code on Windows).
    const std::string record = Record();
    const size_t at = record.find("update-failed error=");
    ASSERT_NE(at, std::string::npos) << record;
    EXPECT_GT(std::atol(record.c_str() + at + 20), 0L) << record;
    const CKernelHandle probe(CreateMutexW(nullptr, FALSE, kHandoverMutexName));
    EXPECT_EQ(GetLastError(), 0u);
}

}  // namespace
