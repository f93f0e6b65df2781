// A program for the fault tests: it stands in for the main program, or holds or reads a file
// beside an update run as another program of the machine would, through the system services
// under test (on Linux the layer's, so that its share locks are what the updater meets).
//
//   --Restart                          as the relaunched main program: ends at once
//   hold ACCESS SHARE PATH READY MS    opens PATH (made if need be) with ACCESS ("r", "w",
//                                      "rw") and SHARE (letters of "rwd", or "-" for none);
//                                      READY: the open's error code (0: held); holds it for MS
//                                      milliseconds, then closes it and ends
//   read-log PATH READY STOP OUT       as a log viewer: reads PATH whole again and again, each
//                                      time opened with read and write sharing and kept open
//                                      for a moment, until the file STOP exists; READY once it
//                                      polls; OUT: every distinct content it saw, in order, each
//                                      as its length in decimal, a line feed and its bytes
//
// Files it reports in are written whole, then renamed into place, so that one that exists is
// complete. No wait lasts longer than a minute, so that a broken test leaves no helper behind.
#include <string>
#include <vector>

#include "platform/classlib/AfxString.h"
#include "platform/classlib/AfxWinApp.h"
#include "platform/system/ScopedHandle.h"

namespace {

const DWORD kLongestRun = 60000;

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
    for (int i = 0; i < text.GetLength(); ++i)
        value = value * 10 + (text.GetAt(i) - '0');
    return value;
}

DWORD AccessOf(const CString& letters)
{
    DWORD access = 0;
    if (letters.Find('r') != -1) access |= GENERIC_READ;
    if (letters.Find('w') != -1) access |= GENERIC_WRITE;
    return access;
}

DWORD ShareOf(const CString& letters)
{
    DWORD share = 0;
    if (letters.Find('r') != -1) share |= FILE_SHARE_READ;
    if (letters.Find('w') != -1) share |= FILE_SHARE_WRITE;
    if (letters.Find('d') != -1) share |= FILE_SHARE_DELETE;
    return share;
}

void WriteWhole(const CString& path, const std::string& bytes)
{
    const CString partial = path + TEXT(".partial");
    {
        const CFileHandle file(CreateFileW(partial, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    MoveFileW(partial, path);
}

std::string DecimalOf(DWORD value) { return std::to_string(static_cast<unsigned long>(value)); }

bool Exists(const CString& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

int Hold(const CString& access, const CString& share, const CString& path, const CString& ready,
         DWORD milliseconds)
{
    const CFileHandle file(CreateFileW(path, AccessOf(access), ShareOf(share), nullptr, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    WriteWhole(ready, DecimalOf(file.IsValid() ? 0 : GetLastError()));
    if (!file.IsValid()) return 1;
    Sleep(milliseconds < kLongestRun ? milliseconds : kLongestRun);
    return 0;
}

// The contents, or nothing when the file cannot be opened now (missing, or held by someone who
// shares no reading).
bool ReadWhole(const CString& path, std::string& bytes)
{
    const CFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return false;
    bytes.clear();
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    Sleep(2);  // a viewer keeps the log open a while: an updater's open meets the handle
    return true;
}

int ReadLog(const CString& path, const CString& ready, const CString& stop, const CString& out)
{
    std::vector<std::string> seen;
    WriteWhole(ready, "0");
    const DWORD start = GetTickCount();
    for (bool last = false; !last;) {
        last = Exists(stop) || GetTickCount() - start >= kLongestRun;
        std::string bytes;
        if (ReadWhole(path, bytes) && (seen.empty() || seen.back() != bytes)) seen.push_back(bytes);
        Sleep(1);
    }
    std::string record;
    for (const std::string& bytes : seen)
        record += DecimalOf(bytes.size()) + "\n" + bytes;
    WriteWhole(out, record);
    return 0;
}

int RunCommand(const std::vector<CString>& words)
{
    const auto word = [&words](size_t i) { return i < words.size() ? words[i] : CString(); };
    const CString& command = words[1];
    if (command == TEXT("--Restart")) return 0;
    if (command == TEXT("hold")) return Hold(word(2), word(3), word(4), word(5), NumberOf(word(6)));
    if (command == TEXT("read-log")) return ReadLog(word(2), word(3), word(4), word(5));
    return 100;
}

class CFaultHelperApp : public CWinApp {
public:
    CFaultHelperApp() : CWinApp(nullptr) {}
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

CFaultHelperApp theApp;

}  // namespace
