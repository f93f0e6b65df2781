// Standard output, in the locale's character set.
#include "platform/services/ConsoleText.h"

#include <unistd.h>

#include <cerrno>

namespace {

bool WriteAll(const char* bytes, int size)
{
    for (int done = 0; done < size;) {
        const ssize_t written = write(STDOUT_FILENO, bytes + done, size - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;  // a closed pipe: nobody reads
        done += static_cast<int>(written);
    }
    return true;
}

}  // namespace

void WriteToStartingConsole(const CString& text)
{
    // In pieces of whole lines' worth; a piece never ends inside a surrogate pair.
    const int kPiece = 256;
    char bytes[kPiece * 4];
    for (int first = 0; first < text.GetLength();) {
        int count = text.GetLength() - first < kPiece ? text.GetLength() - first : kPiece;
        const WCHAR last = text.GetAt(first + count - 1);
        if (count == kPiece && last >= 0xD800 && last <= 0xDBFF) --count;
        const int size = WideCharToMultiByte(CP_ACP, 0, text.GetString() + first, count, bytes,
                                             sizeof bytes, nullptr, nullptr);
        if (size <= 0 || !WriteAll(bytes, size)) return;
        first += count;
    }
}
