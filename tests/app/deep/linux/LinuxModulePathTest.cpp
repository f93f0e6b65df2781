// The layer's GetModuleFileNameW gives a program's whole path up to the longest Linux starts
// one by (PATH_MAX - 1 bytes), and cuts a path short as Windows does for a buffer too small: as
// much as fits with a terminator, the buffer's size as the result, and 122.
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "TestFiles.h"

namespace {

struct ProbeAnswer {
    unsigned result = 0;
    unsigned error = 0;
    long terminator = -2;
    int sentinelKept = -1;
    std::string text;
};

// Runs a shell command line and reads the probe's answer from its output.
ProbeAnswer Ask(const std::string& shellCommand)
{
    ProbeAnswer answer;
    FILE* output = popen(shellCommand.c_str(), "r");
    if (!output) return answer;
    std::string printed;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, output)) > 0;)
        printed.append(chunk, n);
    pclose(output);
    std::istringstream lines(printed);
    lines >> answer.result >> answer.error >> answer.terminator >> answer.sentinelKept;
    lines.ignore(1);
    std::getline(lines, answer.text);
    return answer;
}

std::string ShellQuoted(const std::string& text) { return "'" + text + "'"; }

// The Windows view of an ASCII Linux path.
std::string Backslashed(std::string path)
{
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// A copy of the probe whose path is exactly length bytes long, in nested directories under root.
std::string PlaceProbe(const std::string& root, size_t length)
{
    const std::string name = "/probe";
    std::string path = root;
    while (path.size() + name.size() < length) {
        const size_t left = length - path.size() - name.size();
        size_t part = left - 1 < 200 ? left - 1 : 200;
        if (left - (part + 1) == 1) --part;
        path += "/" + std::string(part, 'd');
        mkdir(path.c_str(), 0755);
    }
    path += name;
    const std::string copy = "cp " + ShellQuoted(DEEP_MODULE_PATH_PROBE) + " " + ShellQuoted(path);
    EXPECT_EQ(std::system(copy.c_str()), 0);
    return path;
}

std::string LinuxPathOfDir(const TempDir& dir)
{
    std::string path = Narrow(dir.Path());
    for (char& c : path)
        if (c == '\\') c = '/';
    path.pop_back();
    return path;
}

TEST(LinuxModulePath, IsWholeUpToPathMaxAndCutShortAsWindowsCutsIt)
{
    for (const size_t length : {size_t{260}, size_t{600}, size_t{PATH_MAX - 1}}) {
        SCOPED_TRACE(length);
        const TempDir place;
        const std::string probe = PlaceProbe(LinuxPathOfDir(place), length);
        ASSERT_EQ(probe.size(), length);
        const std::string windowsPath = Backslashed(probe);
        const struct {
            const char* row;
            size_t size;
            unsigned result;
            unsigned error;
            size_t textLength;
        } cases[] = {
            {"room for it all", length + 1, static_cast<unsigned>(length), 0, length},
            {"one unit short", length, static_cast<unsigned>(length), ERROR_INSUFFICIENT_BUFFER,
             length - 1},
            {"MAX_PATH", MAX_PATH, MAX_PATH, ERROR_INSUFFICIENT_BUFFER, MAX_PATH - 1},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.row);
            const ProbeAnswer answer = Ask(ShellQuoted(probe) + " " + std::to_string(c.size));
            EXPECT_EQ(answer.result, c.result);
            EXPECT_EQ(answer.error, c.error);
            EXPECT_EQ(answer.terminator, static_cast<long>(c.textLength));
            EXPECT_EQ(answer.sentinelKept, 1);
            EXPECT_EQ(answer.text, windowsPath.substr(0, c.textLength));
        }
        // Started by a relative path from a directory that deep, the path is made absolute.
        const size_t slash = probe.rfind('/');
        const ProbeAnswer relative = Ask("cd " + ShellQuoted(probe.substr(0, slash)) +
                                         " && ./probe " + std::to_string(length + 1));
        EXPECT_EQ(relative.text, windowsPath);
    }
}

}  // namespace
