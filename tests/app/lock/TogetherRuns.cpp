/*
 * Launches a batch of processes side by side, then collects their results one by one in start
 * order. Start yields either a process handle or the launch error, and RunTogetherLosingNothing
 * folds these and the exit codes into one assertion result. The update itself is checked last,
 * only if no process failed.
 */
#include "TogetherRuns.h"

#include "platform/system/ScopedHandle.h"

namespace {

struct StartedProgram {
    CKernelHandle process;
    DWORD startError = 0;
};

std::unique_ptr<StartedProgram> Start(const UpdaterStart& start)
{
    auto started = std::make_unique<StartedProgram>();
    CString commandLine = start.commandLine;  // the start may write to it
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION information = {};
    if (!CreateProcessW(start.image, commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &information)) {
        // Read at once, as a later system call may overwrite it.
        started->startError = GetLastError();
        return started;
    }
    started->process.Reset(information.hProcess);
    // Closed on return; the new process runs on without it.
    const CKernelHandle thread(information.hThread);
    return started;
}

}  // namespace

// The quotes keep a path with spaces one argument.
UpdaterStart UpdaterAt(const CString& path) { return {path, TEXT("\"") + path + TEXT("\"")}; }

::testing::AssertionResult RunTogetherLosingNothing(const LargeUpdate& update,
                                                    const std::vector<UpdaterStart>& starts)
{
    std::vector<std::unique_ptr<StartedProgram>> programs;
    for (const UpdaterStart& start : starts)
        programs.push_back(Start(start));
    ::testing::AssertionResult ran = ::testing::AssertionSuccess();
    for (size_t i = 0; i < programs.size(); ++i) {
        const StartedProgram& program = *programs[i];
        const std::string which = Narrow(starts[i].commandLine);
        if (!program.process.IsValid()) {
            ran = ::testing::AssertionFailure()
                  << which << " did not start: " << program.startError;
            continue;
        }
        // The time counts from this wait: if the first program takes four minutes, the second may
        // run for nine.
        if (WaitForSingleObject(program.process, 300000) != WAIT_OBJECT_0) {
            TerminateProcess(program.process, 1);
            // TerminateProcess returns before the process is gone.
            WaitForSingleObject(program.process, 30000);
            ran = ::testing::AssertionFailure() << which << " did not end within five minutes";
            continue;
        }
        DWORD exitCode = 0;
        GetExitCodeProcess(program.process, &exitCode);
        // An exit code never replaces an earlier failure; a failed start or a timeout does.
        if (exitCode != 0 && ran)
            ran = ::testing::AssertionFailure() << which << " ended with " << exitCode;
    }
    if (!ran) return ran;
    return update.IsDone();
}
