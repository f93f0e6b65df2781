// LoadStringW: strings live in blocks of sixteen, block n (an RT_STRING resource) holding ids
// 16(n-1) to 16n-1, each a length in WCHARs followed by that many WCHARs, without a NUL.
#include <algorithm>
#include <cstring>

#include "platform/linux/resources/ResourcesApi.h"

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size)
{
    if (!buffer || size < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HRSRC block = FindResourceW(instance, MAKEINTRESOURCEW(LOWORD(id) / 16 + 1), RT_STRING);
    if (!block) return 0;
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, block)));
    const size_t blockLength = SizeofResource(instance, block) / sizeof(WCHAR);

    size_t offset = 0;  // in WCHARs
    WORD length = 0;
    bool found = false;
    for (UINT slot = 0; data && offset < blockLength && !found; ++slot) {
        std::memcpy(&length, data + offset * sizeof(WCHAR), sizeof length);
        if (length > blockLength - offset - 1)
            break;  // runs past the block: the rest is unreadable
        found = slot == (id & 15);
        if (!found) offset += 1 + length;
    }
    if (!found) length = 0;
    const auto* text =
        length ? reinterpret_cast<const WCHAR*>(data + (offset + 1) * sizeof(WCHAR)) : nullptr;
    // An empty slot of an existing block is a string that does not exist. (Windows leaves the
    // last error as it was here; naming the cause serves a caller better.)
    if (!length) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);

    if (size == 0) {
        // A size of 0 asks for a read-only pointer to the text itself, which has no NUL.
        std::memcpy(buffer, &text, sizeof text);
        return length;
    }
    const int copied = std::min<int>(length, size - 1);
    if (copied > 0) std::memcpy(buffer, text, static_cast<size_t>(copied) * sizeof(WCHAR));
    buffer[copied] = 0;
    return copied;
}
