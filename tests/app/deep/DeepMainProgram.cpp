// The main program of the deep installs. Started with "--Restart", as the updater relaunches it,
// it records its command line (UTF-8) in the file "relaunched" beside itself, which it finds
// through its own module path, however long; started otherwise, it ends at once. The record is
// written whole under another name and then renamed, so that one that exists is complete.
#include <string>

#include "platform/classlib/AfxString.h"
#include "platform/classlib/AfxWinApp.h"
#include "platform/classlib/Programs.h"
#include "platform/services/LongPath.h"
#include "platform/system/ScopedHandle.h"

namespace {

CString OwnPath()
{
    for (DWORD size = MAX_PATH;; size = size < kLongestPath / 2 ? size * 2 : kLongestPath) {
        CString path;
        const LPWSTR buffer = path.GetBuffer(static_cast<int>(size));
        const DWORD length = buffer ? GetModuleFileNameW(nullptr, buffer, size) : 0;
        if (length == 0) return CString();
        if (length < size) {
            path.ReleaseBuffer(static_cast<int>(length));
            return path;
        }
        if (size == kLongestPath) return CString();
    }
}

std::string Utf8Of(LPCWSTR text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return std::string();
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &bytes[0], size, nullptr, nullptr);
    bytes.resize(static_cast<size_t>(size - 1));
    return bytes;
}

void WriteWhole(const CString& path, const std::string& bytes)
{
    const CString partial = path + TEXT(".partial");
    {
        const CFileHandle file(CreateFileW(CLongPath(partial), GENERIC_WRITE, 0, nullptr,
                                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    MoveFileW(CLongPath(partial), CLongPath(path));
}

class CDeepMainProgramApp : public CWinApp {
public:
    CDeepMainProgramApp() : CWinApp(nullptr) {}
    BOOL InitInstance() override
    {
        if (!CommandLineContains(TEXT("--Restart"))) return FALSE;
        const CString own = OwnPath();
        if (own.IsEmpty()) return FALSE;
        WriteWhole(own.Left(own.ReverseFind('\\') + 1) + TEXT("relaunched"),
                   Utf8Of(GetCommandLineW()));
        return FALSE;
    }
};

CDeepMainProgramApp theApp;

}  // namespace
