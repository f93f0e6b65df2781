// A program for the hand-over tests: it does what one command on its command line says with the
// system services under test, and writes what it saw to a file (written whole, then renamed into
// place, so that a file that exists is complete).
//
//   create-owned NAME READY STOP  creates the mutex with initial ownership; READY: the creation's
//                                 last error; then runs until the file STOP exists and ends
//                                 without a release
//   own NAME READY STOP           opens it and waits for ownership; READY: the wait's result;
//                                 then as above
//   open NAME READY STOP          opens it without ownership; READY: the creation's last error;
//                                 then as above
//   wait NAME DONE                opens it, waits for ownership and gives it back; DONE: the wait's
//                                 result
//   own-start NAME READY STOP     creates it owned and starts this program with
//                                 "wait NAME READY.done"; READY: the start's result; then as
//                                 above
//   hand-over NAME PROGRAM READY STOP
//                                 creates it owned, starts PROGRAM with "--Restart" and releases
//                                 it at once, keeping it open: a starter that lets go before its
//                                 own end; READY: the start's result; then as above
//   echo OUT                      OUT: the command line
//   exit CODE                     ends with that exit code
//   sleep MILLISECONDS            ends after that time
//
// No wait lasts longer than a minute, so that a broken test cannot leave a helper behind.
#include <string>
#include <vector>

#include "platform/classlib/AfxString.h"
#include "platform/classlib/AfxWinApp.h"
#include "platform/system/ScopedHandle.h"

namespace {

// Blank-separated words; double quotes group (the tests quote paths, nothing else).
std::vector<CString> WordsOf(LPCWSTR commandLine)
{
    std::vector<CString> words;
    CString word;
    bool quoted = false, inWord = false;
    for (LPCWSTR c = commandLine; *c; ++c) {
        if (*c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((*c == ' ' || *c == '\t') && !quoted) {
            if (inWord) words.push_back(word);
            word.Empty();
            inWord = false;
        } else {
            word += *c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

DWORD NumberOf(const CString& text)
{
    DWORD value = 0;
    for (int i = 0; i < text.GetLength(); ++i) value = value * 10 + (text.GetAt(i) - '0');
    return value;
}

void WriteFileWhole(const CString& path, const CString& text)
{
    std::string bytes;
    for (int i = 0; i < text.GetLength(); ++i) {
        const WCHAR c = text.GetAt(i);
        bytes += c < 0x80 ? static_cast<char>(c) : '?';
    }
    const CString partial = path + TEXT(".partial");
    {
        const CKernelHandle file(CreateFileW(partial, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    MoveFileW(partial, path);
}

void WriteNumber(const CString& path, DWORD value)
{
    CString text;
    text.Format(TEXT("%u"), static_cast<unsigned>(value));
    WriteFileWhole(path, text);
}

// No wait of the helper outlasts a broken test by long: a helper left waiting would keep the
// test's output open, and with it the test run.
const DWORD kLongestWait = 60000;

void RunUntilFileExists(const CString& path)
{
    const DWORD start = GetTickCount();
    while (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES &&
           GetTickCount() - start < kLongestWait)
        Sleep(2);
}

CString OwnPath()
{
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

int RunCommand(const std::vector<CString>& words)
{
    const CString& command = words[1];
    const auto word = [&words](size_t i) { return i < words.size() ? words[i] : CString(); };
    if (command == TEXT("create-owned") || command == TEXT("open")) {
        // Never closed: the mutex goes with the process, as an owner's does when it dies.
        HANDLE mutex = CreateMutexW(nullptr, command == TEXT("create-owned"), word(2));
        WriteNumber(word(3), GetLastError());
        RunUntilFileExists(word(4));
        return mutex ? 0 : 1;
    }
    if (command == TEXT("own")) {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, word(2));
        WriteNumber(word(3), WaitForSingleObject(mutex, kLongestWait));
        RunUntilFileExists(word(4));
        return 0;
    }
    if (command == TEXT("wait")) {
        const CKernelHandle mutex(CreateMutexW(nullptr, FALSE, word(2)));
        const DWORD result = WaitForSingleObject(mutex, kLongestWait);
        ReleaseMutex(mutex);
        WriteNumber(word(3), result);
        return 0;
    }
    if (command == TEXT("own-start")) {
        HANDLE mutex = CreateMutexW(nullptr, TRUE, word(2));
        const CString commandLine = TEXT("\"") + OwnPath() + TEXT("\" wait ") + word(2) +
                                    TEXT(" \"") + word(3) + TEXT(".done\"");
        std::vector<WCHAR> buffer(commandLine.GetString(),
                                  commandLine.GetString() + commandLine.GetLength() + 1);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started = {};
        const BOOL ok = CreateProcessW(OwnPath(), buffer.data(), nullptr, nullptr, FALSE, 0,
                                       nullptr, nullptr, &startup, &started);
        WriteNumber(word(3), ok ? 0 : GetLastError());
        RunUntilFileExists(word(4));
        return mutex ? 0 : 1;
    }
    if (command == TEXT("hand-over")) {
        HANDLE mutex = CreateMutexW(nullptr, TRUE, word(2));
        const CString commandLine = TEXT("\"") + word(3) + TEXT("\" --Restart");
        std::vector<WCHAR> buffer(commandLine.GetString(),
                                  commandLine.GetString() + commandLine.GetLength() + 1);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started = {};
        const BOOL ok = CreateProcessW(word(3), buffer.data(), nullptr, nullptr, FALSE, 0,
                                       nullptr, nullptr, &startup, &started);
        const DWORD startError = ok ? 0 : GetLastError();
        ReleaseMutex(mutex);
        WriteNumber(word(4), startError);
        RunUntilFileExists(word(5));
        return mutex ? 0 : 1;
    }
    if (command == TEXT("echo")) {
        WriteFileWhole(word(2), GetCommandLineW());
        return 0;
    }
    if (command == TEXT("exit")) return static_cast<int>(NumberOf(word(2)));
    if (command == TEXT("sleep")) {
        Sleep(NumberOf(word(2)));
        return 0;
    }
    return 100;
}

class CHelperApp : public CWinApp {
public:
    CHelperApp() : CWinApp(nullptr) {}
    BOOL InitInstance() override
    {
        const std::vector<CString> words = WordsOf(GetCommandLineW());
        m_exitCode = words.size() > 1 ? RunCommand(words) : 100;
        return FALSE;
    }
    int ExitInstance() override
    {
        CWinApp::ExitInstance();
        return m_exitCode;
    }

private:
    int m_exitCode = 0;
};

CHelperApp theApp;

}  // namespace
