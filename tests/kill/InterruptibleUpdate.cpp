/*
 * Lays out a temporary install directory with an update directory inside it, puts a copy of the
 * updater and the new files there, and runs that copy: killed at a chosen point, left to its end,
 * or several at once. Names and contents follow from a file's index alone, so a check can work out
 * afresh what a file must hold. The constructor prepares the directories once; a run changes them
 * on disk, and a later run on the same object goes on from what the earlier one left.
 */
#include "InterruptibleUpdate.h"

#include <chrono>
#include <memory>
#include <vector>

#include "ScopedHandle.h"
#include "TestProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A timeout of zero makes this a poll: it gives the state at this moment and never blocks.
bool HasEnded(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

CString QuotedCommandLine(const CString& program) { return WCHAR('"') + program + WCHAR('"'); }

// A started updater, not waited for.
struct StartedUpdater {
    CKernelHandle process;
    CKernelHandle thread;
};

// Gives null when the process cannot be created; RunTogether tests for that before it waits.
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
    // The part after the last backslash; without one ReverseFind gives -1 and the whole text is
    // the name.
    m_updaterName = updater.Mid(updater.ReverseFind('\\') + 1);
    CopyProgram(updater, m_update + m_updaterName);
    for (int i = 0; i < kFileCount; ++i) {
        WriteBytes(m_update + NameOf(i), NewContents(i));
        // With an old version in place the updater has to replace a file, without one only to add
        // it.
        if (HasOldVersion(i)) WriteBytes(m_install + NameOf(i), OldContents(i));
    }
}

// The main program's index is tested first, so its fixed name wins over the pattern. Indices 7,
// 107, 207 and so on get a Cyrillic name: 107 gives "файл-0107.dat", 108 "file-0108.dat".
CString InterruptibleUpdate::NameOf(int index)
{
    if (index == kMainProgramIndex) return TEXT("Telmaro.exe");
    CString name;
    name.Format(index % 100 == 7 ? TEXT("файл-%04d.dat") : TEXT("file-%04d.dat"), index);
    return name;
}

std::string InterruptibleUpdate::NewContents(int index)
{
    // Between 0 and 60 characters, so that files differ in length too: index 60 gets 60, index 61
    // none, index 130 eight.
    const std::string filler(static_cast<size_t>(index % 61), '+');
    return "new " + Narrow(NameOf(index)) + " " + filler + "\n";
}

std::string InterruptibleUpdate::OldContents(int index)
{
    return "old " + Narrow(NameOf(index)) + "\n";
}

// The waits spin: a sleep's granularity is coarse next to the time one file's promotion takes.
InterruptedRun InterruptibleUpdate::RunAndKill(const KillPoint& point) const
{
    InterruptedRun run;
    const CString updater = m_update + m_updaterName;
    CString commandLine = QuotedCommandLine(updater);  // the start may write to it
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    // Taken before the process is created, so the times reported include the cost of the start.
    const Clock::time_point start = Clock::now();
    if (!CreateProcessW(updater, commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &started))
        return run;
    const CKernelHandle process(started.hProcess);
    const CKernelHandle thread(started.hThread);
    run.started = true;

    Clock::time_point from = start;
    bool ended = false;
    if (point.afterLogAppears) {
        const CString log = LogPath();
        // The end is polled before the log: an updater that ends without making a log ends the
        // loop as well, and logAppeared then keeps its initial value.
        while (!(ended = HasEnded(process)) && !Exists(log)) {
        }
        from = Clock::now();
        if (!ended) run.logAppeared = SecondsSince(start);
    }
    const auto delay = std::chrono::duration<double>(point.seconds);
    const Clock::time_point deadline = from + std::chrono::duration_cast<Clock::duration>(delay);
    while (!ended && Clock::now() < deadline) ended = HasEnded(process);
    if (!ended) run.killed = TerminateProcess(process, 1) != FALSE;
    // TerminateProcess only asks for the end and may return before it; without this wait the files
    // could be examined while the process still exists.
    WaitForSingleObject(process, INFINITE);
    run.ended = SecondsSince(start);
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
    // All are started before the first wait, so that their runs can overlap.
    for (int i = 0; i < count; ++i) updaters.push_back(StartUpdater(m_update + m_updaterName));
    bool allEnded = true;
    for (const auto& updater : updaters) {
        if (!updater) return false;
        // Each wait has its own 60 seconds, counted from when its turn comes. After a timeout the
        // loop goes on, so the remaining updaters are waited for too.
        if (WaitForSingleObject(updater->process, 60000) != WAIT_OBJECT_0) {
            TerminateProcess(updater->process, 1);
            allEnded = false;
        }
    }
    return allEnded;
}
