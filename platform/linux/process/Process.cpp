// Starting programs, with Windows' rules (contract: ProcessApi.h), by posix_spawn.
//
// A started program is held through its watch (ChildWatch.h: a pidfd, or its pid where the kernel
// refuses pidfds), so its handles never mistake another process that got its number for it. As
// on Windows, an ended program stays (unreaped: its number and exit code kept) while a handle to
// it is open; the last handle reaps it, or, when the program still runs, hands it to a small
// thread that reaps it once it ends, so that a program started and let go leaves nothing behind.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/linux/core/Array.h"
#include "platform/linux/core/Errors.h"
#include "platform/linux/core/KernelObject.h"
#include "platform/linux/core/Shared.h"
#include "platform/linux/core/Text.h"
#include "platform/linux/core/Threads.h"
#include "platform/linux/process/ChildWatch.h"
#include "platform/linux/process/CommandLineRules.h"
#include "platform/linux/process/ProcessApi.h"
#include "platform/linux/text/Names.h"

extern char** environ;

namespace {

// Windows refuses an image name with a character that no path can hold (a quoted name too).
bool IsValidImageName(const Text16& name)
{
    for (const char16_t c : name)
        if (c < 0x20 || c == '"' || c == '<' || c == '>' || c == '|' || c == '*' || c == '?')
            return false;
    return true;
}

Text8 CurrentDirectory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? Text8(buffer) + "/" : Text8();
}

void* ReapWhenEnded(void* watch)
{
    const std::unique_ptr<ChildWatch> child(static_cast<ChildWatch*>(watch));
    child->ReapWhenEnded();
    return nullptr;
}

void ReapInBackground(std::unique_ptr<ChildWatch> child)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    pthread_t reaper;
    // Without a thread the program is reaped only once this process has ended and it is adopted.
    if (pthread_create(&reaper, &attributes, ReapWhenEnded, child.get()) == 0) child.release();
    pthread_attr_destroy(&attributes);
}

// A started program, shared by its process and thread handles.
class StartedProgram : public SharedObject {
public:
    explicit StartedProgram(std::unique_ptr<ChildWatch> child) : m_child(std::move(child)) {}
    ~StartedProgram()
    {
        if (!m_child->ReapIfEnded()) ReapInBackground(std::move(m_child));
    }

    DWORD WaitForEnd(DWORD milliseconds)
    {
        const int64_t deadline = milliseconds == INFINITE ? ChildWatch::kNoDeadline
                                                          : MonotonicMilliseconds() + milliseconds;
        switch (m_child->AwaitEnd(deadline)) {
            case ChildWatch::Wait::Ended:
                return WAIT_OBJECT_0;
            case ChildWatch::Wait::TimedOut:
                return WAIT_TIMEOUT;
            case ChildWatch::Wait::Failed:
                break;
        }
        FailWithErrno();
        return WAIT_FAILED;
    }

    BOOL GetExitCode(DWORD* exitCode)
    {
        const Locked lock(m_guard);
        if (!LearnEndLocked()) {
            if (errno != 0) return FailWithErrno();
            *exitCode = STILL_ACTIVE;
            return TRUE;
        }
        *exitCode = m_exitCode;
        return TRUE;
    }

    BOOL Terminate(UINT exitCode)
    {
        const Locked lock(m_guard);
        // Windows refuses to terminate a process that has already ended.
        if (LearnEndLocked()) return FailWith(ERROR_ACCESS_DENIED);
        if (!m_child->Kill()) return FailWithErrno();
        m_terminationCode = exitCode;
        m_terminated = true;
        return TRUE;
    }

private:
    // True once the program has ended, its exit code known; false with errno 0 while it runs,
    // or with errno set on failure. The program is not reaped here.
    bool LearnEndLocked()
    {
        errno = 0;
        if (m_ended) return true;
        siginfo_t ended;
        if (!m_child->Look(ended) || ended.si_pid == 0) return false;
        m_ended = true;
        if (ended.si_code == CLD_EXITED)
            m_exitCode = static_cast<DWORD>(ended.si_status);
        else if (m_terminated && ended.si_status == SIGKILL)
            m_exitCode = m_terminationCode;
        else
            m_exitCode = 128 + static_cast<DWORD>(ended.si_status);  // as a shell reports a signal
        return true;
    }

    Lock m_guard;
    std::unique_ptr<ChildWatch> m_child;
    bool m_ended = false;
    DWORD m_exitCode = 0;
    bool m_terminated = false;
    UINT m_terminationCode = 0;
};

// A process or thread handle. The program's main thread ends with the program, so both wait for
// the program's end.
class ProgramObject : public KernelObjectOfKind<KernelObjectKind::Program> {
public:
    explicit ProgramObject(Shared<StartedProgram> program) : m_program(std::move(program)) {}
    DWORD Wait(DWORD milliseconds) override { return m_program->WaitForEnd(milliseconds); }
    StartedProgram& Program() { return *m_program; }

private:
    Shared<StartedProgram> m_program;
};

StartedProgram* ProgramOf(HANDLE process)
{
    ProgramObject* object = KernelObjectAs<ProgramObject>(process);
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object ? &object->Program() : nullptr;
}

// What posix_spawn needs: the arguments as C strings and the child's start-up actions.
class SpawnPlan {
public:
    SpawnPlan()
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
        // A fresh program, as on Windows: nothing open beyond the standard three, default signal
        // handling and no blocked signals, whatever this process has set for itself.
        posix_spawn_file_actions_addclosefrom_np(&m_actions, 3);
        sigset_t signals;
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&m_attributes, &signals);
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&m_attributes, &signals);
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnPlan()
    {
        posix_spawnattr_destroy(&m_attributes);
        posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnPlan(const SpawnPlan&) = delete;
    SpawnPlan& operator=(const SpawnPlan&) = delete;

    // argv[0] is the image's Linux path, whatever the command line begins with: a Linux program
    // finds its files from it, and a backslash path would lead it nowhere. The other arguments
    // are the command line's.
    void SetArguments(const Text8& image, const Array<Text16>& arguments)
    {
        m_arguments.push_back(image);
        for (size_t i = 1; i < arguments.size(); ++i)
            m_arguments.push_back(
                Utf8ArgumentOf(arguments[i].c_str(), static_cast<int>(arguments[i].size())));
    }
    void SetDirectory(const Text8& directory)
    {
        m_directory = directory;
        posix_spawn_file_actions_addchdir_np(&m_actions, m_directory.c_str());
    }

    // The started program's pid, or 0 with errno set.
    pid_t Spawn(const Text8& image)
    {
        Array<char*> argv;
        for (Text8& argument : m_arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int error =
            posix_spawn(&pid, image.c_str(), &m_actions, &m_attributes, argv.data(), environ);
        errno = error;
        return error == 0 ? pid : 0;
    }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
    Array<Text8> m_arguments;
    Text8 m_directory;
};

}  // namespace

BOOL CreateProcessW(LPCWSTR image, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD flags, LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW,
                    LPPROCESS_INFORMATION information)
{
    // No descriptor is ever inherited, so the inherit flag changes nothing. Creation flags and
    // an environment block of the caller's own have no Linux meaning here.
    if (flags != 0 || environment) return FailWith(ERROR_NOT_SUPPORTED);
    if (!information || (!image && !commandLine)) return FailWith(ERROR_INVALID_PARAMETER);

    // Without a command line Windows runs the image with its own name as the command line.
    const Array<Text16> arguments = SplitCommandLine(commandLine ? commandLine : image);
    const Text16 imageName = image ? Text16(image) : (arguments.empty() ? Text16() : arguments[0]);
    if (imageName.empty()) return FailWith(ERROR_PATH_NOT_FOUND);
    if (!IsValidImageName(imageName)) return FailWith(ERROR_INVALID_NAME);
    Text8 imagePath = LinuxPathOf(imageName.c_str(), static_cast<int>(imageName.size()));

    SpawnPlan plan;
    if (currentDirectory) {
        // Windows finds a relative image from the caller's directory, not the program's.
        if (imagePath.empty() || imagePath[0] != '/') imagePath = CurrentDirectory() + imagePath;
        plan.SetDirectory(LinuxPathOf(currentDirectory));
    }
    plan.SetArguments(imagePath, arguments);
    ChildWatch::BeforeStart();
    const pid_t pid = plan.Spawn(imagePath);
    if (pid == 0) return FailWith(Win32ErrorOf(errno, imagePath, PathRole::Entry));

    // Nobody else reaps this process's children, so the pid is still the child's.
    const Shared<StartedProgram> program(new StartedProgram(ChildWatch::Of(pid)));
    information->hProcess = HandleOf(new ProgramObject(program));
    information->hThread = HandleOf(new ProgramObject(program));
    information->dwProcessId = static_cast<DWORD>(pid);
    information->dwThreadId = static_cast<DWORD>(pid);  // the main thread's id is the pid
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    StartedProgram* program = ProgramOf(process);
    if (!program) return FALSE;
    if (!exitCode) return FailWith(ERROR_INVALID_PARAMETER);
    return program->GetExitCode(exitCode);
}

BOOL TerminateProcess(HANDLE process, UINT exitCode)
{
    StartedProgram* program = ProgramOf(process);
    return program ? program->Terminate(exitCode) : FALSE;
}
