// A main program on the hand-over library whose new version confirms its update, crashes at
// once or runs on without confirming. What it does comes from "behaviour.txt" beside it, a file
// of each version (so an update brings its own), and each of its steps is appended to
// "record.txt" in the folder above its install:
//   <behaviour> started restart=<0|1>     after the wait for the updater, when started by it
//   <behaviour> confirmed result=<r> error=<e>
//   <behaviour> handed-over result=<r> error=<e>    with "--hand-over=<seconds>"
//   <behaviour> ended
//   <behaviour> staged-next result=<r> error=<e>
// Behaviours: "confirm", "crash" (ends at once with the exit code 3), "linger" (runs until a
// file "stop" appears in the record's folder, without confirming), "stage-next" (stages a next
// update, next.txt, and hands over without confirming, unless next.txt is installed already);
// anything else just ends.
#include <string>

#include "NativePath.h"
#include "norbe/handover.h"
#include "platform/classlib/AfxString.h"
#include "platform/classlib/AfxWinApp.h"
#include "platform/classlib/Programs.h"
#include "platform/system/ScopedHandle.h"

namespace {

constexpr DWORD kCrashExitCode = 3;

CString OwnDirectory()
{
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const CString modulePath(path);
    return modulePath.Left(modulePath.ReverseFind('\\') + 1);
}

CString RecordFolder()
{
    const CString bare = OwnDirectory().Left(OwnDirectory().GetLength() - 1);
    return bare.Left(bare.ReverseFind('\\') + 1);
}

bool Exists(const CString& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

std::string ReadAscii(const CString& path)
{
    const CFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return std::string();
    char bytes[64] = {};
    DWORD read = 0;
    ReadFile(file, bytes, sizeof bytes - 1, &read, nullptr);
    std::string text(bytes, read);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

class CRecord {
public:
    explicit CRecord(std::string behaviour) : m_behaviour(std::move(behaviour)) {}

    void Add(const std::string& event) const
    {
        const std::string line = m_behaviour + " " + event + "\n";
        const CFileHandle file(CreateFileW(RecordFolder() + TEXT("record.txt"), GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid()) return;
        SetFilePointer(file, 0, nullptr, FILE_END);
        DWORD written = 0;
        WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }

private:
    std::string m_behaviour;
};

std::string Outcome(int result)
{
    return "result=" + std::to_string(result) + " error=" + std::to_string(norbe_last_error());
}

// The seconds of "--hand-over=<seconds>", or -1 without it.
long HandOverSeconds()
{
    const CString line(GetCommandLineW());
    const CString option(TEXT("--hand-over="));
    const int at = line.Find(option);
    if (at == -1) return -1;
    long seconds = 0;
    for (int i = at + option.GetLength(); i < line.GetLength(); ++i) {
        const WCHAR digit = line.GetAt(i);
        if (digit < '0' || digit > '9') break;
        seconds = seconds * 10 + (digit - '0');
    }
    return seconds;
}

std::string UpdaterPath()
{
    return NativePathOf(OwnDirectory() + TEXT("update\\") + CString(TEXT(NORBE_UPDATER_FILE_NAME)));
}

// The next update, staged as the guide has it (written beside update/, then renamed in), and
// handed over without a confirmation of its own.
void StageNextAndHandOver(const CRecord& record)
{
    const CString beside = OwnDirectory() + TEXT("next.new");
    {
        const CFileHandle file(CreateFileW(beside, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        WriteFile(file, "next", 4, &written, nullptr);
        FlushFileBuffers(file);
    }
    MoveFileExW(beside, OwnDirectory() + TEXT("update\\next.txt"), MOVEFILE_REPLACE_EXISTING);
    record.Add("staged-next " + Outcome(norbe_hand_over_to_updater(UpdaterPath().c_str())));
}

class CRollbackMainProgramApp : public CWinApp {
public:
    CRollbackMainProgramApp() : CWinApp(nullptr) {}

    BOOL InitInstance() override
    {
        const std::string behaviour = ReadAscii(OwnDirectory() + TEXT("behaviour.txt"));
        const CRecord record(behaviour);
        const int restart = norbe_started_by_updater();
        if (restart) norbe_wait_for_updater();
        record.Add("started restart=" + std::to_string(restart));
        if (behaviour == "crash") {
            m_exitCode = kCrashExitCode;
            return FALSE;
        }
        if (behaviour == "confirm") record.Add("confirmed " + Outcome(norbe_confirm_update()));
        if (behaviour == "linger") {
            // Bounded, so that a broken test leaves no program behind for long.
            for (int i = 0; i < 2400 && !Exists(RecordFolder() + TEXT("stop")); ++i)
                Sleep(50);
        }
        if (behaviour == "stage-next" && !Exists(OwnDirectory() + TEXT("next.txt")))
            StageNextAndHandOver(record);
        const long seconds = HandOverSeconds();
        if (seconds >= 0) {
            record.Add("handed-over " +
                       Outcome(norbe_hand_over_with_rollback(UpdaterPath().c_str(),
                                                             static_cast<unsigned>(seconds))));
        }
        record.Add("ended");
        return FALSE;
    }

    int ExitInstance() override
    {
        CWinApp::ExitInstance();
        return static_cast<int>(m_exitCode);
    }

private:
    DWORD m_exitCode = 0;
};

CRollbackMainProgramApp theApp;

}  // namespace
