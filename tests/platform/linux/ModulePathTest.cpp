/*
 * Checks the path GetModuleFileNameW reports for the running program, in this process and in
 * started copies of the probe. The first tests take the link /proc/self/exe as the truth and
 * compare it, turned into its backslash form, with the answer for ample, short and zero-sized
 * buffers. The later ones put a copy of the probe at a chosen place, run it, parse the numbers and
 * hex units it prints, and compare them with the path it was started by. Each copy must therefore
 * be in place before the probe is asked.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "LinuxScratch.h"
#include "platform/linux/text/Names.h"
#include "tests/support/linux/LayerText.h"

namespace {


std::string OwnExecutable()
{
    // readlink adds no terminator, so the string is built from the returned count and the whole
    // array may be filled. A failure gives an empty string.
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

TEST(ModulePath, TheOwnProgramInTheBackslashView)
{
    const std::u16string expected = Std(WindowsPathOf(TextOf(OwnExecutable())));
    // The size must stay below MAX_PATH, since the terminator needs one unit of the buffer as
    // well.
    ASSERT_LT(expected.size(), size_t{MAX_PATH});
    for (HMODULE module : {HMODULE(nullptr), GetModuleHandleW(nullptr)}) {
        WCHAR buffer[MAX_PATH];
        EXPECT_EQ(GetModuleFileNameW(module, buffer, MAX_PATH), expected.size());
        EXPECT_EQ(std::u16string(buffer), expected);
    }
    EXPECT_EQ(expected[0], u'\\');
}

TEST(ModulePath, ABufferTooSmallGetsWhatFitsTerminatedAndTheSize)
{
    const std::u16string expected = Std(WindowsPathOf(TextOf(OwnExecutable())));
    // The filler shows which units were written. With size 5 the call stores four characters and a
    // terminator in units 0 to 4, so unit 5 must still be '#'.
    WCHAR buffer[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#'};
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 5), 5u);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
    EXPECT_EQ(std::u16string(buffer), expected.substr(0, 4));
    EXPECT_EQ(buffer[5], u'#');

    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 0), 0u);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
    EXPECT_EQ(buffer[0], expected[0]) << "nothing written for size 0";

    // No module is loaded under this made-up handle, so the call must fail instead of falling back
    // to the program's own path.
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(0x1000), buffer, 8), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

// What the probe printed, parsed. A probe that printed nothing leaves zeros and an empty text, so
// the tests compare the text or a nonzero result too, not the error alone.
struct ProbeAnswer {
    unsigned result = 0;
    unsigned error = 0;
    std::u16string text;
};

// The probe's answer, started by the command argv.
ProbeAnswer AskProbe(const std::vector<std::string>& argv)
{
    ProbeAnswer answer;
    const ProcessOutput probe = RunAndCapture(argv);
    std::istringstream lines(probe.out);
    lines >> answer.result >> answer.error;
    // Each unit arrives as hex text, so "005c" becomes a backslash. Reading stops at the end of
    // the output.
    std::string unit;
    while (lines >> unit) answer.text += static_cast<char16_t>(std::stoul(unit, nullptr, 16));
    return answer;
}

ProbeAnswer AskProbeAt(const std::string& copy, const char* question = "module-path")
{
    return AskProbe({copy, question});
}

// A copy of the probe placed so that its whole path is exactly length characters long.
std::string PlaceProbe(const ScratchDir& dir, size_t length)
{
    // Directories of at most 100 characters are added until the name fits exactly. From a
    // 40-character start and length 258, the path grows to 141, then 242, then by a slash and nine
    // letters to 252, and "/probe" makes 258. A start already too long is left as it is, which the
    // caller's size check catches.
    std::string path = dir.Path();
    const std::string name = "/probe";
    while (path.size() + name.size() < length) {
        const size_t room = length - path.size() - name.size();
        path += "/" + std::string(std::min<size_t>(room > 1 ? room - 1 : 1, 100), 'd');
        // With one character of room the shortest addition, "/d", is one too long, so the path is
        // cut back to keep the total exact.
        if (path.size() + name.size() > length) path.resize(length - name.size());
        mkdir(path.c_str(), 0755);
    }
    path += name;
    WriteLinuxFile(path, ReadLinuxFile(ProbePath()), 0755);
    // chmod does not go through the umask, so the copy is executable whatever umask the tests run
    // under.
    chmod(path.c_str(), 0755);
    return path;
}

TEST(ModulePath, AProgramDeeperThanMaxPathGetsATruncatedPathAnd122)
{
    ScratchDir dir(DiskRoot());
    ASSERT_FALSE(dir.Path().empty());
    // The edge is at 259 characters, which fill the 260 units together with the terminator. From
    // 260 on, the result is the buffer size, not the path's length, and the text holds the first
    // 259 characters.
    const struct {
        size_t length;
        unsigned result;
        unsigned error;
    } cases[] = {
        {258, 258, 0},
        {259, 259, 0},
        {260, 260, ERROR_INSUFFICIENT_BUFFER},
        {320, 260, ERROR_INSUFFICIENT_BUFFER},
    };
    for (const auto& c : cases) {
        // A fresh directory for each case keeps one case's tree out of the next.
        ScratchDir place(dir.Path());
        const std::string copy = PlaceProbe(place, c.length);
        ASSERT_EQ(copy.size(), c.length);
        const ProbeAnswer answer = AskProbeAt(copy);
        EXPECT_EQ(answer.result, c.result) << c.length;
        EXPECT_EQ(answer.error, c.error) << c.length;
        EXPECT_EQ(answer.text, WindowsPathOf(TextOf(copy)).substr(0, MAX_PATH - 1)) << c.length;
    }
}

// The kernel marks the link of a removed program; the path is still the one it ran from.
TEST(ModulePath, AProgramWhoseFileWasRemovedStillGetsThePathItRanFrom)
{
    ScratchDir dir(DiskRoot());
    ASSERT_FALSE(dir.Path().empty());
    const std::string copy = dir / "probe copy";
    ASSERT_TRUE(WriteLinuxFile(copy, ReadLinuxFile(ProbePath()), 0755));
    const ProbeAnswer answer = AskProbeAt(copy, "module-path-unlinked");
    // Shows that the probe really removed itself before answering. The kernel's mark is the suffix
    // " (deleted)", which would make both the text and the size below differ.
    EXPECT_FALSE(LinuxEntryExists(copy));
    EXPECT_EQ(answer.text, WindowsPathOf(TextOf(copy)));
    EXPECT_EQ(answer.result, copy.size());
}

// As on Windows, the path is the one the program was started by: a symbolic link on the way is
// not followed to where it leads (an updater linked into an install must work on that install),
// and a relative start is made absolute against the starting directory.
TEST(ModulePath, TheProgramGetsThePathItWasStartedByNotALinksTarget)
{
    ScratchDir dir(DiskRoot());
    ASSERT_FALSE(dir.Path().empty());
    ASSERT_EQ(mkdir((dir / "bin").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "app").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "app/update").c_str(), 0755), 0);
    ASSERT_TRUE(WriteLinuxFile(dir / "bin/probe", ReadLinuxFile(ProbePath()), 0755));
    // The file behind the link is bin/probe, so an answer taken from /proc/self/exe alone would
    // name bin/probe and fail both cases.
    ASSERT_EQ(symlink((dir / "bin/probe").c_str(), (dir / "app/update/norbe").c_str()), 0);
    const std::string started = dir / "app/update/norbe";
    const struct {
        const char* row;
        std::vector<std::string> argv;
    } cases[] = {
        {"by its full path", {started, "module-path"}},
        {"relative, with . and ..",
         {"/bin/sh", "-c",
          "cd '" + dir / "app" + "' && exec ./update/../update/./norbe module-path"}},
    };
    for (const auto& c : cases) {
        const ProbeAnswer answer = AskProbe(c.argv);
        EXPECT_EQ(answer.text, WindowsPathOf(TextOf(started))) << c.row;
        EXPECT_EQ(answer.result, started.size()) << c.row;
    }
}

}  // namespace
