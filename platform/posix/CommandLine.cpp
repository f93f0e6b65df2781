// The process's command line as Windows gives it: one text, quoted by the Windows rules so that
// splitting it gives the arguments back, beginning with the program's path in the Windows view
// (a started program has its Linux path as argv[0]; Process.cpp).
#include <fcntl.h>

#include <cerrno>
#include <string>
#include <vector>

#include "CommandLineRules.h"
#include "Descriptor.h"
#include "Names.h"

namespace {

// The arguments the kernel recorded for this process, each as the bytes it was given.
std::vector<std::string> ReadOwnArguments()
{
    std::vector<std::string> arguments;
    Descriptor file(open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC));
    if (!file) return arguments;
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(file.get(), buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos) end = bytes.size();
        arguments.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

std::u16string BuildCommandLine()
{
    std::vector<std::u16string> arguments;
    for (const std::string& argument : ReadOwnArguments())
        // The program's own path, as the first word, is a path like any the logic sees.
        arguments.push_back(arguments.empty() ? WindowsPathOf(argument)
                                              : Utf16ArgumentOf(argument));
    return JoinCommandLine(arguments);
}

}  // namespace

// Built on first use and kept for the life of the process, as Windows keeps its copy.
LPWSTR GetCommandLineW()
{
    static std::u16string commandLine = BuildCommandLine();
    return &commandLine[0];
}
