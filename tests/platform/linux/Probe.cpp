// A small program the layer's tests start to see what a process of its own gets:
//   probe module-path        result, last error and the text of GetModuleFileNameW (MAX_PATH)
//   probe module-path-unlinked   the same after removing its own file
//   probe command-line       GetCommandLineW as hex UTF-16 units
//   probe ansi TEXT...       GetACP, then each UTF-8 TEXT converted to CP_ACP, as hex bytes
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/linux/text/Names.h"
#include "platform/system/SystemApi.h"

namespace {

void PrintUnits(const std::u16string& text)
{
    for (char16_t unit : text) std::printf("%04x ", static_cast<unsigned>(unit));
    std::printf("\n");
}

int ModulePath()
{
    WCHAR buffer[MAX_PATH];
    SetLastError(0);
    const DWORD result = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    const DWORD error = GetLastError();
    std::printf("%u %u\n", static_cast<unsigned>(result), static_cast<unsigned>(error));
    PrintUnits(std::u16string(buffer));
    return 0;
}

int ModulePathUnlinked()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return 3;
    path[n] = 0;
    if (unlink(path) != 0) return 3;
    return ModulePath();
}

int CommandLine()
{
    PrintUnits(GetCommandLineW());
    return 0;
}

int Ansi(int count, char** texts)
{
    std::printf("%u\n", GetACP());
    for (int i = 0; i < count; ++i) {
        const Text16 text = Utf16Of(texts[i]);
        char bytes[1024];
        const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, bytes, sizeof bytes,
                                          nullptr, nullptr);
        for (int k = 0; k < n; ++k) std::printf("%02x ", static_cast<unsigned char>(bytes[k]));
        std::printf("\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "module-path") == 0) return ModulePath();
    if (argc >= 2 && std::strcmp(argv[1], "module-path-unlinked") == 0) return ModulePathUnlinked();
    if (argc >= 2 && std::strcmp(argv[1], "command-line") == 0) return CommandLine();
    if (argc >= 2 && std::strcmp(argv[1], "ansi") == 0) return Ansi(argc - 2, argv + 2);
    return 2;
}
