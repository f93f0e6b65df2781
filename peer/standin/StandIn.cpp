// A stand-in for the main program, for tests and the sample install, on the hand-over library
// as a main program outside this tree uses it. It records, a line per
// event in standin.log next to it, how it was started and when its wait for the updater ended;
// with "--update" it starts an update as the main program would: it hands over to
// update\norbe --Restart, then ends a moment later ("--linger=MS", 500 by default).
//
// Lines: "<tick count> <process id> <event> <details>", the events being
//   start <its command line>
//   wait-ended waited=<1 when the updater still held the hand-over, else 0>
//   update-started  or  update-failed error=<code>
//   end files=<the names in its directory, sorted, comma-separated>
#include <algorithm>
#include <string>
#include <vector>

#include "NativePath.h"
#include "norbe/handover.h"
#include "platform/classlib/AfxString.h"
#include "platform/classlib/AfxWinApp.h"
#include "platform/classlib/Programs.h"
#include "platform/system/ScopedHandle.h"

namespace {

const DWORD kDefaultLingerMilliseconds = 500;

CString OwnDirectory()
{
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const CString modulePath(path);
    return modulePath.Left(modulePath.ReverseFind('\\') + 1);
}

// The updater's file name for this build (ASCII).
CString UpdaterFileName()
{
    CString name;
    for (const char* c = NORBE_UPDATER_FILE_NAME; *c; ++c) name += static_cast<WCHAR>(*c);
    return name;
}

DWORD LingerMilliseconds()
{
    const CString commandLine(GetCommandLineW());
    const CString option(TEXT("--linger="));
    const int at = commandLine.Find(option);
    if (at == -1) return kDefaultLingerMilliseconds;
    DWORD value = 0;
    for (int i = at + option.GetLength(); i < commandLine.GetLength(); ++i) {
        const WCHAR digit = commandLine.GetAt(i);
        if (digit < '0' || digit > '9') break;
        value = value * 10 + static_cast<DWORD>(digit - '0');
    }
    return value;
}

CString NamesIn(const CString& directory)
{
    std::vector<CString> names;
    WIN32_FIND_DATAW entry;
    const CFindHandle search(FindFirstFileW(directory + TEXT("*"), &entry));
    if (search.IsValid()) {
        do {
            const CString name(entry.cFileName);
            if (name != CString(TEXT(".")) && name != CString(TEXT(".."))) names.push_back(name);
        } while (FindNextFileW(search, &entry));
    }
    std::sort(names.begin(), names.end(),
              [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    CString joined;
    for (const CString& name : names) {
        if (!joined.IsEmpty()) joined += TEXT(",");
        joined += name;
    }
    return joined;
}

// Appends one line, opening the record each time so that every instance can add to it.
void Record(LPCWSTR event, const CString& details = CString())
{
    CString line;
    line.Format(TEXT("%u %u %s"), static_cast<unsigned>(GetTickCount()),
                static_cast<unsigned>(GetCurrentProcessId()), event);
    if (!details.IsEmpty()) line += TEXT(" ") + details;
    line += TEXT("\n");
    const int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return;
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line, -1, &bytes[0], size, nullptr, nullptr);
    const CKernelHandle file(CreateFileW(OwnDirectory() + TEXT("standin.log"), GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return;
    SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(size - 1), &written, nullptr);
}

class CStandInApp : public CWinApp {
public:
    CStandInApp() : CWinApp(nullptr) {}

    BOOL InitInstance() override
    {
        Record(TEXT("start"), GetCommandLineW());
        if (norbe_started_by_updater()) {
            const int waited = norbe_wait_for_updater();
            Record(TEXT("wait-ended"), waited ? TEXT("waited=1") : TEXT("waited=0"));
        }
        if (CommandLineContains(TEXT("--update"))) StartUpdate();
        Record(TEXT("end"), TEXT("files=") + NamesIn(OwnDirectory()));
        return FALSE;
    }

    int ExitInstance() override
    {
        CWinApp::ExitInstance();
        return m_exitCode;
    }

private:
    void StartUpdate()
    {
        const CString updater = OwnDirectory() + TEXT("update\\") + UpdaterFileName();
        if (norbe_hand_over_to_updater(NativePathOf(updater).c_str())) {
            Record(TEXT("update-started"));
            Sleep(LingerMilliseconds());
            return;
        }
        CString details;
        details.Format(TEXT("error=%d"), static_cast<int>(norbe_last_error()));
        Record(TEXT("update-failed"), details);
        m_exitCode = 1;
    }

    int m_exitCode = 0;
};

CStandInApp theApp;

}  // namespace
