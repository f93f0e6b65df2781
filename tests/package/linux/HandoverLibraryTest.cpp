// The hand-over library's start of the updater and its failures, on Linux, with a probe program
// that is both the main program and the updater.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TestFiles.h"
#include "TestProcess.h"
#include "platform/linux/text/Names.h"
#include "tests/support/linux/LayerText.h"

namespace {

// The signals 1 to 31 in a mask line of /proc/PID/status ("SigIgn:\t<hex>").
unsigned long long ClassicSignalsIn(const std::string& status, const char* field)
{
    const size_t at = status.find(field);
    if (at == std::string::npos) return ~0ull;
    return std::stoull(status.substr(at + std::strlen(field)), nullptr, 16) & 0x7FFFFFFFull;
}

class HandoverLibraryTest : public ::testing::Test {
protected:
    CString Probe() const { return BuildPath(HANDOVER_PROBE_PATH); }
    std::string LinuxPath(LPCWSTR name) const { return Std(LinuxPathOf(m_directory / name)); }
    ProgramResult HandOver(const std::string& updater) const
    {
        // Arguments reach the program as they are: the path stays in its Linux form.
        return RunProgram(Probe(), TEXT("probe hand-over \"") +
                                       CString(Utf16ArgumentOf(TextOf(updater)).c_str()) + TEXT("\""));
    }

    TempDir m_directory;
};

// As on Windows, where the updater inherits no handle: a descriptor or signal state that the
// main program left behind must not reach it (a listening socket would stay busy for the
// relaunched program; a blocked signal could not end the updater).
TEST_F(HandoverLibraryTest, TheUpdaterGetsOnlyTheStandardDescriptorsAndDefaultSignals)
{
    const CString updater = m_directory / TEXT("norbe");
    ASSERT_TRUE(CopyProgram(Probe(), updater));
    const ProgramResult run = HandOver(LinuxPath(TEXT("norbe")));
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0u);

    const CString reportPath = updater + TEXT(".report");
    for (int tick = 0; tick < 3000 && !Exists(reportPath); ++tick) Sleep(10);
    const std::string report = ReadBytes(reportPath);
    EXPECT_NE(report.find("fds=0,1,2\n"), std::string::npos) << report;
    // The classic signals 1 to 31; glibc's spawn leaves its own two internal ones ignored, and
    // the C library of the started program takes them back when it needs them.
    EXPECT_EQ(ClassicSignalsIn(report, "SigBlk:"), 0u) << report;
    EXPECT_EQ(ClassicSignalsIn(report, "SigIgn:"), 0u) << report;
}

// Nothing started: the system's code in errno and norbe_last_error(), and the mutex given back
// while the main program still runs (else its own wait after the failure would never end).
TEST_F(HandoverLibraryTest, AFailedHandOverGivesTheSystemsCodeAndTheMutexBack)
{
    ASSERT_TRUE(WriteBytes(m_directory / TEXT("plain.txt"), "not a program"));
    ASSERT_TRUE(MakeDirectory(m_directory / TEXT("folder")));
    const struct {
        const char* name;
        std::string updater;
        int error;
    } cases[] = {
        {"missing", LinuxPath(TEXT("missing")), ENOENT},
        {"in a missing directory", LinuxPath(TEXT("none\\norbe")), ENOENT},
        {"not executable", LinuxPath(TEXT("plain.txt")), EACCES},
        {"a directory", LinuxPath(TEXT("folder")), EACCES},
        {"empty", "", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramResult run = HandOver(c.updater);
        ASSERT_TRUE(run.finished) << "the mutex stayed held after the failure";
        EXPECT_EQ(run.exitCode, static_cast<DWORD>(10 + c.error));
    }
}

// The mutex file must stay open to its owner whatever the umask of the first program that made
// it, or every later hand-over of this user's would be refused.
TEST_F(HandoverLibraryTest, TheMutexFileKeepsItsOwnersReadAndWriteUnderAnyUmask)
{
    const char* directory = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(directory, nullptr);
    const std::string mutexFile =
        std::string(directory) + "/4C736DFA-312B-4944-A020-09F04C4EF343.mutex";
    unlink(mutexFile.c_str());

    const mode_t previous = umask(0277);
    const ProgramResult run = HandOver(LinuxPath(TEXT("missing")));
    umask(previous);
    ASSERT_TRUE(run.finished);

    struct stat status;
    ASSERT_EQ(stat(mutexFile.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0600, 0600u);
}

}  // namespace
