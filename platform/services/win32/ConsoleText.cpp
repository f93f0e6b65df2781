// A GUI program has no console: it borrows its starter's, only to write and let it go again.
#include "platform/services/ConsoleText.h"

#include "platform/system/ScopedHandle.h"

namespace {

// A file or pipe the starter gave as standard output (cmd's "> file", a script's pipe).
bool IsRedirected(HANDLE output)
{
    if (!output || output == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(output);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

// The text with "\r\n" line ends, as the console and Windows' text files take them.
CString WithWindowsLineEnds(const CString& text)
{
    CString lines;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text.GetAt(i) == L'\n') lines += L'\r';
        lines += text.GetAt(i);
    }
    return lines;
}

void WriteInCodePage(HANDLE output, const CString& text)
{
    const int size =
        WideCharToMultiByte(CP_ACP, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return;
    LPSTR bytes = static_cast<LPSTR>(HeapAlloc(GetProcessHeap(), 0, size));
    if (!bytes) return;
    WideCharToMultiByte(CP_ACP, 0, text, text.GetLength(), bytes, size, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(output, bytes, size, &written, nullptr);
    HeapFree(GetProcessHeap(), 0, bytes);
}

}  // namespace

void WriteToStartingConsole(const CString& text)
{
    const CString lines = WithWindowsLineEnds(text);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (IsRedirected(output)) {
        WriteInCodePage(output, lines);
        return;
    }
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from no console
    const CKernelHandle console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
    DWORD written = 0;
    if (console.IsValid()) WriteConsoleW(console, lines, lines.GetLength(), &written, nullptr);
    FreeConsole();
}
