/*
 * Builds an install directory with a staged update inside it on disk, then runs the copied updater
 * there in one of three ways: killed partway, left to end, or several at once. The constructor
 * does all the laying out. The run methods are const and change only what is on disk, so a later
 * run on the same object starts from whatever the earlier one left.
 */
#include "InterruptibleUpdate.h"

#include <memory>
#include <vector>

#include "ProgressWatch.h"
#include "TestProcess.h"
#include "platform/system/ScopedHandle.h"

namespace {

// A timeout of zero asks without waiting.
bool HasEnded(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

// The quotes keep a path with spaces together as one argument.
CString QuotedCommandLine(const CString& program) { return WCHAR('"') + program + WCHAR('"'); }

// A started updater, not waited for.
struct StartedUpdater {
    CKernelHandle process;
    CKernelHandle thread;
    PROCESS_INFORMATION info = {};
};

// Gives null when the process could not be started. The raw handles in info are the ones handed to
// process and thread, so they are for use only while the returned object lives.
std::unique_ptr<StartedUpdater> StartUpdater(const CString& updater)
{
    CString commandLine = QuotedCommandLine(updater);  // the start may write to it
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(updater, commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &started))
        return nullptr;
    auto updaterProcess = std::make_unique<StartedUpdater>();
    updaterProcess->info = started;
    updaterProcess->process.Reset(started.hProcess);
    updaterProcess->thread.Reset(started.hThread);
    return updaterProcess;
}

}  // namespace

InterruptibleUpdate::InterruptibleUpdate()
{
    m_install = m_root / TEXT("app\\");
    m_update = m_install + TEXT("update\\");
    MakeDirectory(m_install);
    MakeDirectory(m_update);
    const CString updater = NorbeExecutable();
    // With no backslash in the path ReverseFind gives -1, and Mid(0) then takes the whole text.
    m_updaterName = updater.Mid(updater.ReverseFind('\\') + 1);
    CopyProgram(updater, m_update + m_updaterName);
    // Each index comes up once: with ten files, n from 1 to 10 gives 1, 2, 3, 4, 0, 5, 6, 7, 8, 9.
    for (int n = 1; n <= kFileCount; ++n) {
        // The main program (index 0) comes as the middle one.
        const int i = n == kFileCount / 2 ? kMainProgramIndex : n < kFileCount / 2 ? n : n - 1;
        WriteBytes(m_update + NameOf(i), NewContents(i));
        if (HasOldVersion(i)) WriteBytes(m_install + NameOf(i), OldContents(i));
    }
}

CString InterruptibleUpdate::NameOf(int index)
{
    if (index == kMainProgramIndex) return TEXT("Telmaro.exe");
    CString name;
    // Indexes 7, 107, 207 and so on get the Cyrillic name.
    name.Format(index % 100 == 7 ? TEXT("файл-%04d.dat") : TEXT("file-%04d.dat"), index);
    return name;
}

std::string InterruptibleUpdate::NewContents(int index)
{
    // From 0 to 60 plus signs: index 60 has sixty, index 61 none again, so neighbours still differ
    // in length.
    const std::string filler(static_cast<size_t>(index % 61), '+');
    return "new " + Narrow(NameOf(index)) + " " + filler + "\n";
}

std::string InterruptibleUpdate::OldContents(int index)
{
    return "old " + Narrow(NameOf(index)) + "\n";
}

InterruptedRun InterruptibleUpdate::RunAndKill(int steps) const
{
    InterruptedRun run;
    ProgressWatch watch(m_install, m_update);
    if (!watch.IsWatching()) return run;
    const std::unique_ptr<StartedUpdater> updater = StartUpdater(m_update + m_updaterName);
    if (!updater) return run;
    run.started = true;
    watch.Follow(updater->info);
    // With 0 steps there is no wait at all: the kill follows the start directly and stepsSeen is
    // still 0.
    if (steps > 0) run.stepsSeen = watch.WaitForSteps(steps);
    // killed also stays false when the updater ends between the two calls, as a process that has
    // ended cannot be terminated.
    if (!HasEnded(updater->process)) run.killed = TerminateProcess(updater->process, 1) != FALSE;
    // TerminateProcess only asks for the end. Without this wait the caller could look at the files
    // while the updater is still going.
    WaitForSingleObject(updater->process, INFINITE);
    if (!run.killed) run.stepsSeen = watch.WaitForSteps(steps);
    return run;
}

bool InterruptibleUpdate::RunToEnd() const
{
    const CString updater = m_update + m_updaterName;
    return RunProgram(updater, QuotedCommandLine(updater)).finished;
}

bool InterruptibleUpdate::RunTogether(int count) const
{
    std::vector<std::unique_ptr<StartedUpdater>> updaters;
    // All are started before the first wait, so that their runs can overlap. A failed start leaves
    // a null in the list for the loop below to find.
    for (int i = 0; i < count; ++i)
        updaters.push_back(StartUpdater(m_update + m_updaterName));
    bool allEnded = true;
    for (const auto& updater : updaters) {
        if (!updater) return false;
        // Each updater gets its own minute, counted from when its turn comes, so two can take up
        // to two minutes.
        if (WaitForSingleObject(updater->process, 60000) != WAIT_OBJECT_0) {
            // The loop goes on after this, so that the remaining updaters are waited for too.
            TerminateProcess(updater->process, 1);
            allEnded = false;
        }
    }
    return allEnded;
}
