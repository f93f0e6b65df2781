// What a started program gets on Linux: its arguments as the Windows rules split the command
// line, byte for byte; and what becomes of a started program that nobody waits for.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "HandoverTesting.h"
#include "TestProcess.h"
#include "platform/linux/text/Names.h"
#include "tests/support/linux/LayerText.h"

namespace {

// Starts sh with a command line whose arguments after the script (and its $0) it prints to a
// file, one per line in brackets; gives that file.
std::string ArgumentsGiven(const std::u16string& arguments)
{
    TempDir dir;
    const std::u16string out = Std(Utf16Of(LinuxPathOf(dir / TEXT("arguments"))));
    std::u16string commandLine =
        uR"(sh -c "for a in \"$@\"; do printf '[%s]\n' \"$a\"; done > )" + out + u"\" sh ";
    commandLine += arguments;
    const ProgramResult run = RunProgram(TEXT("\\bin\\sh"), commandLine.c_str());
    EXPECT_TRUE(run.finished);
    return ReadBytes(dir / TEXT("arguments"));
}

TEST(ProcessArguments, TheImageGetsTheArgumentsTheWindowsRulesGive)
{
    const struct {
        std::u16string arguments;
        const char* given;
    } cases[] = {
        {uR"(a b)", "[a]\n[b]\n"},
        {uR"("a b" c)", "[a b]\n[c]\n"},
        {uR"(a\\b \"q\")", "[a\\\\b]\n[\"q\"]\n"},
        {uR"("x\\" y)", "[x\\]\n[y]\n"},
        {uR"("" e)", "[]\n[e]\n"},
        {u"\u0416", "[\xd0\x96]\n"},
        {u"\xdcff", "[\xff]\n"},  // a byte that is not UTF-8, as the layer shows it
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArgumentsGiven(c.arguments), c.given) << Utf8Of(c.arguments.c_str());
}

// A Linux program finds its files from argv[0]: that is the image's Linux path, whatever word
// the command line begins with; only the other arguments come from the command line.
TEST(ProcessArguments, TheFirstArgumentIsTheImagesLinuxPath)
{
    for (const std::u16string first : {u"\\bin\\sh", u"sh", u"\"\\bin\\sh\""}) {
        TempDir dir;
        const std::u16string out = Std(Utf16Of(LinuxPathOf(dir / TEXT("argv0"))));
        const std::u16string commandLine =
            first + uR"( -c "tr '\0' '\n' < /proc/$$/cmdline | head -n 1 > )" + out + u"\"";
        const ProgramResult run = RunProgram(TEXT("\\bin\\sh"), commandLine.c_str());
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(ReadBytes(dir / TEXT("argv0")), "/bin/sh\n") << Utf8Of(first.c_str());
    }
}

TEST(ProcessStart, ADirectoryIsNoProgram)
{
    TempDir dir;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    WCHAR commandLine[] = TEXT("x");
    // Windows gives 5 here as well; Wine gives 6.
    EXPECT_FALSE(CreateProcessW(dir.Path(), commandLine, nullptr, nullptr, FALSE, 0, nullptr,
                                nullptr, &startup, &started));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // A file without permission to run it.
    WriteBytes(dir / TEXT("plain"), "#!/bin/sh\n");
    EXPECT_FALSE(CreateProcessW(dir / TEXT("plain"), commandLine, nullptr, nullptr, FALSE, 0,
                                nullptr, nullptr, &startup, &started));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// As on Windows (Wine lets it pass): a program that has ended can no longer be terminated.
TEST(ProcessStart, AnEndedProgramCannotBeTerminated)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    WCHAR commandLine[] = TEXT("sh -c \"exit 4\"");
    ASSERT_TRUE(CreateProcessW(TEXT("\\bin\\sh"), commandLine, nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &started));
    const CKernelHandle process(started.hProcess);
    const CKernelHandle thread(started.hThread);
    ASSERT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
    EXPECT_FALSE(TerminateProcess(process, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, 4u);
}

size_t OpenDescriptorCount() { return ListNames(TEXT("\\proc\\self\\fd")).size(); }

// State of a process ('Z' for a zombie), or 0 once it is gone (reaped).
char StateOf(DWORD processId)
{
    const std::string path = "/proc/" + std::to_string(processId) + "/stat";
    const std::string stat = ReadBytes(CString(WindowsPathOf(TextOf(path)).c_str()));
    const size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? 0 : stat[end + 2];
}

// A program whose handles are closed while it runs is reaped when it ends: no zombie, no
// descriptor left behind. It runs until told to end (a minute at most), so that it is still
// there once its handles are closed, however slowly this test gets there.
TEST(ProcessStart, AProgramLetGoIsReapedWhenItEnds)
{
    TempDir dir;
    const std::u16string go = Std(Utf16Of(LinuxPathOf(dir / TEXT("go"))));
    std::u16string commandLine = u"sh -c \"i=0; while [ ! -e '" + go +
                                 u"' ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done\"";
    const size_t descriptorsBefore = OpenDescriptorCount();
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    ASSERT_TRUE(CreateProcessW(TEXT("\\bin\\sh"), &commandLine[0], nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &started));
    const DWORD processId = started.dwProcessId;
    {
        const CKernelHandle process(started.hProcess);
        const CKernelHandle thread(started.hThread);
    }
    EXPECT_NE(StateOf(processId), 0);
    ASSERT_TRUE(WriteBytes(dir / TEXT("go"), ""));

    const DWORD start = GetTickCount();
    while (StateOf(processId) != 0 && GetTickCount() - start < 30000) Sleep(10);
    EXPECT_EQ(StateOf(processId), 0) << "state " << StateOf(processId);
    while (OpenDescriptorCount() != descriptorsBefore && GetTickCount() - start < 30000) Sleep(10);
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

// As on Windows, an ended program's number and exit code stay while a handle to it is open.
TEST(ProcessStart, AnEndedProgramStaysUntilItsLastHandleCloses)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    WCHAR commandLine[] = TEXT("sh -c \"exit 5\"");
    ASSERT_TRUE(CreateProcessW(TEXT("\\bin\\sh"), commandLine, nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &started));
    {
        const CKernelHandle process(started.hProcess);
        const CKernelHandle thread(started.hThread);
        ASSERT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(process, &code));
        EXPECT_EQ(code, 5u);
        EXPECT_EQ(StateOf(started.dwProcessId), 'Z');
    }
    EXPECT_EQ(StateOf(started.dwProcessId), 0);
}

}  // namespace
