// The process's command line as Windows gives it (contract: ProcessApi.h), made from main's
// arguments or the kernel's record of them. A started program has its Linux path as argv[0]
// (Process.cpp), so the first word is that path in the Windows view.
#include <fcntl.h>
#include <pthread.h>

#include <cerrno>

#include "platform/linux/core/Descriptor.h"
#include "platform/linux/core/Interrupted.h"
#include "platform/linux/process/CommandLineRules.h"
#include "platform/linux/process/OwnArguments.h"
#include "platform/linux/process/ProcessApi.h"
#include "platform/linux/text/Names.h"

namespace {

// main's arguments, when the entry point handed them over.
int g_argumentCount = 0;
char** g_arguments = nullptr;

// The arguments this process was given, each as its bytes: main's, or those the kernel recorded.
Array<Text8> ReadOwnArguments()
{
    Array<Text8> arguments;
    if (g_arguments) {
        for (int i = 0; i < g_argumentCount && g_arguments[i]; ++i)
            arguments.push_back(Text8(g_arguments[i]));
        return arguments;
    }
    Descriptor file(open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC));
    if (!file) return arguments;
    Text8 bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n =
            RetryInterrupted([&] { return read(file.get(), buffer, sizeof buffer); });
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\0', start);
        if (end == Text8::npos) end = bytes.size();
        arguments.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

Text16 BuildCommandLine()
{
    Array<Text16> arguments;
    for (const Text8& argument : ReadOwnArguments())
        // The program's own path, as the first word, is a path like any the logic sees.
        arguments.push_back(arguments.empty() ? WindowsPathOf(argument)
                                              : Utf16ArgumentOf(argument));
    return JoinCommandLine(arguments);
}

// Built on first use, by whichever thread asks first, and kept for the life of the process, as
// Windows keeps its copy.
pthread_once_t g_commandLineBuilt = PTHREAD_ONCE_INIT;
Text16* g_commandLine = nullptr;

void KeepCommandLine() { g_commandLine = new Text16(BuildCommandLine()); }

}  // namespace

void KeepOwnArguments(int count, char** arguments)
{
    g_argumentCount = count;
    g_arguments = arguments;
}

LPWSTR GetCommandLineW()
{
    pthread_once(&g_commandLineBuilt, KeepCommandLine);
    return g_commandLine->data();
}
