// Starting programs as the hand-over does: what the started program is given, what a failed
// start gives, the started program's end and exit code, and what it must not inherit.
#include <gtest/gtest.h>

#include <vector>

#include "HandoverTesting.h"
#include "handover/LaunchPath.h"

namespace {

// Starts image with a command line, keeping the record the start filled in.
struct Start {
    Start(LPCWSTR image, const CString& commandLine, LPCWSTR directory = nullptr)
    {
        std::vector<WCHAR> buffer(commandLine.GetString(),
                                  commandLine.GetString() + commandLine.GetLength() + 1);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        ok = CreateProcessW(image, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, directory,
                            &startup, &started);
        error = ok ? 0 : GetLastError();
        process.Reset(started.hProcess);
        thread.Reset(started.hThread);
    }
    BOOL ok = FALSE;
    DWORD error = 0;
    PROCESS_INFORMATION started = {};
    CKernelHandle process;
    CKernelHandle thread;
};

class ProcessTest : public ::testing::Test {
protected:
    TempDir m_dir;
};

TEST_F(ProcessTest, AnImageThatCannotRunFailsAsOnWindowsAndStartsNothing)
{
    WriteBytes(m_dir / TEXT("garbage.txt"), "this is no program\n");
    ASSERT_TRUE(CopyProgram(m_dir / TEXT("garbage.txt"), m_dir / TEXT("garbage.exe")));
    const struct {
        const char* label;
        CString image;
        DWORD error;
    } cases[] = {
        {"missing file", m_dir / TEXT("missing.exe"), ERROR_FILE_NOT_FOUND},
        {"missing directory", m_dir / TEXT("missing\\program.exe"), ERROR_PATH_NOT_FOUND},
        {"not a program", m_dir / TEXT("garbage.exe"), ERROR_BAD_EXE_FORMAT},
        {"quoted image", Quoted(HelperExecutable()), ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        const Start start(c.image, Quoted(c.image) + TEXT(" --Restart"));
        EXPECT_FALSE(start.ok) << c.label;
        EXPECT_EQ(start.error, c.error) << c.label;
        EXPECT_EQ(start.started.hProcess, nullptr) << c.label;
        EXPECT_EQ(start.started.dwProcessId, 0u) << c.label;
    }
}

// Command lines quoted only where they must be, as the relaunch quotes them: on Linux, where
// the program is given its arguments, its command line is made of them again.
TEST_F(ProcessTest, TheStartedProgramGetsTheCommandLine)
{
    const CString out = m_dir / TEXT("command line.txt");
    const CString helper = LaunchPathOf(HelperExecutable());
    const CString lines[] = {
        helper + TEXT(" echo ") + Quoted(out) + TEXT(" --Restart"),
        helper + TEXT(" echo ") + Quoted(out) + TEXT(" \"tab\there\""),
    };
    for (const CString& line : lines) {
        DeleteFileW(out);
        const Start start(HelperExecutable(), line);
        ASSERT_TRUE(start.ok) << start.error;
        EXPECT_EQ(WaitForFile(out), Narrow(line));
    }
}

TEST_F(ProcessTest, WithoutAnImageTheCommandLinesFirstWordIsRun)
{
    const Start start(nullptr, Quoted(HelperExecutable()) + TEXT(" exit 3"));
    ASSERT_TRUE(start.ok) << start.error;
    EXPECT_EQ(WaitForSingleObject(start.process, 30000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(start.process, &code));
    EXPECT_EQ(code, 3u);
}

TEST_F(ProcessTest, TheProgramRunsInTheDirectoryGiven)
{
    const Start start(HelperExecutable(), Quoted(HelperExecutable()) + TEXT(" echo here.txt"),
                      m_dir.Path());
    ASSERT_TRUE(start.ok) << start.error;
    EXPECT_FALSE(WaitForFile(m_dir / TEXT("here.txt")).empty());
}

TEST_F(ProcessTest, AProgramIsActiveUntilItEndsAndThenGivesItsExitCode)
{
    const Start running(HelperExecutable(), Quoted(HelperExecutable()) + TEXT(" sleep 60000"));
    ASSERT_TRUE(running.ok) << running.error;
    EXPECT_NE(running.started.dwProcessId, 0u);
    EXPECT_EQ(WaitForSingleObject(running.process, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(running.thread, 0), WAIT_TIMEOUT);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(running.process, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));

    EXPECT_TRUE(TerminateProcess(running.process, 42));
    EXPECT_EQ(WaitForSingleObject(running.process, 30000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(running.thread, 30000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(running.process, &code));
    EXPECT_EQ(code, 42u);

    const Start exiting(HelperExecutable(), Quoted(HelperExecutable()) + TEXT(" exit 7"));
    ASSERT_TRUE(exiting.ok) << exiting.error;
    EXPECT_EQ(WaitForSingleObject(exiting.process, 30000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(exiting.process, &code));
    EXPECT_EQ(code, 7u);
}

// A call meant for one kind of object, given a live handle of another kind, refuses it as
// Windows does, rather than taking the object for one of its own kind.
TEST_F(ProcessTest, ACallForOneKindOfHandleRefusesEveryOtherKind)
{
    const Start program(HelperExecutable(), Quoted(HelperExecutable()) + TEXT(" sleep 60000"));
    ASSERT_TRUE(program.ok) << program.error;
    const CKernelHandle mutex(CreateMutexW(nullptr, FALSE, nullptr));
    ASSERT_TRUE(mutex.IsValid());
    const CFileHandle file(CreateFileW(m_dir / TEXT("f"), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.IsValid());

    const struct {
        const char* call;
        BOOL (*run)(HANDLE);
        HANDLE handle;
    } cases[] = {
        {"ReleaseMutex on a file", [](HANDLE h) { return ReleaseMutex(h); }, file},
        {"ReleaseMutex on a process", [](HANDLE h) { return ReleaseMutex(h); }, program.process},
        {"GetExitCodeProcess on a mutex",
         [](HANDLE h) {
             DWORD code;
             return GetExitCodeProcess(h, &code);
         },
         mutex},
        {"GetExitCodeProcess on a file",
         [](HANDLE h) {
             DWORD code;
             return GetExitCodeProcess(h, &code);
         },
         file},
        {"TerminateProcess on a mutex", [](HANDLE h) { return TerminateProcess(h, 9); }, mutex},
        {"ReadFile on a mutex",
         [](HANDLE h) {
             char byte;
             DWORD count;
             return ReadFile(h, &byte, 1, &count, nullptr);
         },
         mutex},
        {"WriteFile on a process",
         [](HANDLE h) {
             DWORD count;
             return WriteFile(h, "x", 1, &count, nullptr);
         },
         program.process},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(c.run(c.handle)) << c.call;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << c.call;
    }

    // Each object is still what it was.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    DWORD count = 0;
    EXPECT_TRUE(WriteFile(file, "x", 1, &count, nullptr));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(program.process, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_TRUE(TerminateProcess(program.process, 0));
    EXPECT_EQ(WaitForSingleObject(program.process, 30000), WAIT_OBJECT_0);
}

// The owner starts a program that waits for the owner's mutex, then dies. Had the program
// inherited the owner's hold on the mutex, it would wait for itself for ever.
TEST_F(ProcessTest, AStartedProgramDoesNotInheritItsStartersHoldOnAMutex)
{
    CHelperHolding owner(TEXT("own-start"), UniqueMutexName());
    ASSERT_EQ(owner.WaitForReady(), "0");
    owner.Kill();
    const std::string result = WaitForFile(owner.ReadyPath() + TEXT(".done"));
    // Abandoned, as Windows reports a dead owner's mutex, or plainly acquired.
    EXPECT_TRUE(result == "0" || result == "128") << "the waiter's wait: " << result;
}

}  // namespace
