// The extended form is taken literally by Windows: no `/` for `\`, no "." or ".." resolved, no
// current directory; so the path goes through GetFullPathNameW first, which does all that and
// takes paths of any length itself. Wine 8 takes the extended form in its file calls too (it
// also takes a plain path of any length, which Windows refuses).
#include "platform/services/LongPath.h"

namespace {

const WCHAR kExtendedPrefix[] = L"\\\\?\\";
const WCHAR kExtendedUncPrefix[] = L"\\\\?\\UNC\\";

bool StartsWith(LPCWSTR text, LPCWSTR prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (*text != *prefix) return false;
    return true;
}

// `\\?\...` is extended already; `\\.\...` names a device, which no prefix may change.
bool IsExtendedOrDevice(LPCWSTR path)
{
    return StartsWith(path, kExtendedPrefix) || StartsWith(path, L"\\\\.\\");
}

// Empty when Windows cannot make the path full.
CString FullPathOf(LPCWSTR path)
{
    CString full;
    DWORD size = GetFullPathNameW(path, 0, nullptr, nullptr);
    // The current directory may change between the two calls: the size is asked for again.
    for (int attempt = 0; size != 0 && attempt < 3; ++attempt) {
        LPWSTR buffer = full.GetBuffer(static_cast<int>(size));
        if (!buffer) return CString();
        const DWORD length = GetFullPathNameW(path, size, buffer, nullptr);
        if (length < size) {
            full.ReleaseBuffer(static_cast<int>(length));
            return length ? full : CString();
        }
        size = length;
    }
    return CString();
}

}  // namespace

CLongPath::CLongPath(LPCWSTR path) : m_path(path)
{
    if (!path || WideLength(path) < MAX_PATH || IsExtendedOrDevice(path)) return;
    const CString full = FullPathOf(path);
    if (full.GetLength() < 2) return;
    if (full.GetAt(0) == '\\' && full.GetAt(1) == '\\') {
        // \\server\share\... (a full path that starts so and is no device is a UNC path)
        if (!IsExtendedOrDevice(full)) m_extended = kExtendedUncPrefix + full.Mid(2);
    } else if (full.GetAt(1) == ':') {
        m_extended = kExtendedPrefix + full;
    }
}
