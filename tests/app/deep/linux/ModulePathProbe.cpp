// Asks the layer's GetModuleFileNameW with a buffer of the size given and prints what it gave:
//   <result> <last error> <index of the first NUL in the buffer, or -1> <sentinel kept: 1 or 0>
//   <the buffer's text up to that NUL, UTF-8>
// The buffer is filled with '#' before, and one unit past its end is a sentinel.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/linux/text/Names.h"
#include "platform/system/SystemApi.h"

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    const DWORD size = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
    std::vector<WCHAR> buffer(size + 1, u'#');
    SetLastError(0);
    const DWORD result = GetModuleFileNameW(nullptr, buffer.data(), size);
    const DWORD error = GetLastError();
    long terminator = -1;
    for (DWORD i = 0; i < size && terminator < 0; ++i)
        if (buffer[i] == 0) terminator = static_cast<long>(i);
    const DWORD textLength = terminator < 0 ? size : static_cast<DWORD>(terminator);
    std::printf("%u %u %ld %d\n%s\n", static_cast<unsigned>(result), static_cast<unsigned>(error),
                terminator, buffer[size] == u'#' ? 1 : 0,
                Utf8Of(buffer.data(), static_cast<int>(textLength)).c_str());
    return 0;
}
