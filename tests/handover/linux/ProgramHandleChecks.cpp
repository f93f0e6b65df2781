// A program that starts shells through CreateProcessW and writes, a line per check, what the calls
// on their handles gave. The tests run it where the kernel refuses calls that the layer could
// watch a started program with, and compare its lines with those of a program held as Windows
// holds one.
//
//   program_handle_checks DIR    the shells write in DIR; the lines go to DIR/report
//
// No wait lasts longer than a minute, so that a broken layer cannot leave a program behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/linux/text/Names.h"
#include "platform/system/SystemApi.h"

namespace {

const DWORD kLongestWait = 60000;

struct Started {
    BOOL ok = FALSE;
    DWORD error = 0;
    PROCESS_INFORMATION information = {};
};

// Starts sh running script (a Linux shell script without double quotes or backslashes).
Started StartShell(const std::string& script)
{
    Text16 commandLine = Utf16Of(Text8(("sh -c \"" + script + "\"").c_str()));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    Started started;
    started.ok = CreateProcessW(TEXT("\\bin\\sh"), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                nullptr, nullptr, &startup, &started.information);
    started.error = started.ok ? 0 : GetLastError();
    return started;
}

std::string Number(unsigned long value) { return std::to_string(value); }

std::string ExitCodeOf(HANDLE process)
{
    DWORD code = 0;
    return GetExitCodeProcess(process, &code) ? Number(code) : "failed-" + Number(GetLastError());
}

std::string Content(const std::string& path)
{
    std::string content;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[256];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            content.append(buffer, n);
        std::fclose(file);
    }
    return content;
}

void Touch(const std::string& path) { close(open(path.c_str(), O_CREAT | O_WRONLY, 0644)); }

// A process's state ('Z' for a zombie, one unreaped), or "gone" once it is reaped.
std::string StateOf(DWORD processId)
{
    const std::string stat = Content("/proc/" + Number(processId) + "/stat");
    const size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? "gone" : stat.substr(end + 2, 1);
}

std::string WaitUntilGone(DWORD processId)
{
    const DWORD start = GetTickCount();
    while (StateOf(processId) != "gone" && GetTickCount() - start < kLongestWait)
        Sleep(2);
    return StateOf(processId);
}

// A script that runs until the file go exists (a minute at most), then ends with code.
std::string RunUntil(const std::string& go, int code)
{
    return "i=0; while [ ! -e '" + go + "' ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); " +
           "done; exit " + Number(code);
}

// A program runs to its end; its end is waited for without a time-out; it stays (unreaped, its
// exit code kept) until its last handle closes.
std::string RunsToItsEnd(const std::string& dir)
{
    const Started started = StartShell("printf ran > '" + dir + "/ran'; exit 7");
    if (!started.ok) return "start-failed=" + Number(started.error);
    const HANDLE process = started.information.hProcess;
    std::string line = "wait=" + Number(WaitForSingleObject(process, INFINITE));
    line += " code=" + ExitCodeOf(process);
    line += " wrote=" + Content(dir + "/ran");
    line += " kept=" + StateOf(started.information.dwProcessId);
    CloseHandle(started.information.hThread);
    CloseHandle(process);
    return line + " closed=" + StateOf(started.information.dwProcessId);
}

// A wait with a time-out times out while the program runs, and returns once it has ended.
std::string TimesOutWhileItRuns(const std::string& dir)
{
    const Started started = StartShell(RunUntil(dir + "/go", 3));
    if (!started.ok) return "start-failed=" + Number(started.error);
    const HANDLE process = started.information.hProcess;
    std::string line = "at-once=" + Number(WaitForSingleObject(process, 0));
    line += " briefly=" + Number(WaitForSingleObject(process, 50));
    line += " code=" + ExitCodeOf(process);
    Touch(dir + "/go");
    line += " then=" + Number(WaitForSingleObject(process, kLongestWait));
    line += " code=" + ExitCodeOf(process);
    CloseHandle(started.information.hThread);
    CloseHandle(process);
    return line;
}

// A program that would run long is terminated, with the exit code given; one that has ended can
// no longer be.
std::string Terminates(const std::string& dir)
{
    const Started started = StartShell(RunUntil(dir + "/never", 0));
    if (!started.ok) return "start-failed=" + Number(started.error);
    const HANDLE process = started.information.hProcess;
    std::string line = "terminated=" + Number(TerminateProcess(process, 9));
    line += " then=" + Number(WaitForSingleObject(process, kLongestWait));
    line += " code=" + ExitCodeOf(process);
    const BOOL again = TerminateProcess(process, 1);
    line += " again=" + Number(again) + "/" + Number(again ? 0 : GetLastError());
    CloseHandle(started.information.hThread);
    CloseHandle(process);
    return line;
}

// A program whose handles close while it runs is reaped once it ends.
std::string IsReapedOnceLetGo(const std::string& dir)
{
    const Started started = StartShell(RunUntil(dir + "/go-on", 0));
    if (!started.ok) return "start-failed=" + Number(started.error);
    CloseHandle(started.information.hThread);
    CloseHandle(started.information.hProcess);
    Touch(dir + "/go-on");
    return "ended=" + WaitUntilGone(started.information.dwProcessId);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 100;
    const std::string dir = argv[1];
    const std::string report = "runs-to-its-end " + RunsToItsEnd(dir) + "\n" +
                               "times-out-while-it-runs " + TimesOutWhileItRuns(dir) + "\n" +
                               "terminates " + Terminates(dir) + "\n" + "is-reaped-once-let-go " +
                               IsReapedOnceLetGo(dir) + "\n";
    const std::string partial = dir + "/report.partial";
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) return 101;
    std::fwrite(report.data(), 1, report.size(), file);
    std::fclose(file);
    return std::rename(partial.c_str(), (dir + "/report").c_str()) == 0 ? 0 : 102;
}
