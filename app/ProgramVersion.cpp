#include "app/ProgramVersion.h"

#include "platform/classlib/AfxResource.h"

CString ProgramVersionText()
{
    CString text(TEXT("norbe"));
    const HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(1), RT_VERSION);
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_VERSION);
    const auto* block =
        found ? static_cast<const BYTE*>(LockResource(LoadResource(module, found))) : nullptr;
    // The block's header (three WORDs), its key "VS_VERSION_INFO" with its zero, padded to a
    // DWORD boundary: 40 bytes, then the fixed part, which begins with its signature.
    const DWORD kFixedPartOffset = 40;
    const DWORD kSignature = 0xFEEF04BD;
    DWORD fixed[4] = {};
    if (block && SizeofResource(module, found) >= kFixedPartOffset + sizeof fixed)
        for (int i = 0; i < 4; ++i)
            for (int b = 3; b >= 0; --b)
                fixed[i] = fixed[i] << 8 | block[kFixedPartOffset + 4 * i + b];
    if (fixed[0] == kSignature)  // then the structure's version, then the file version's halves
        text.Format(TEXT("norbe %u.%u.%u.%u"), static_cast<unsigned>(HIWORD(fixed[2])),
                    static_cast<unsigned>(LOWORD(fixed[2])),
                    static_cast<unsigned>(HIWORD(fixed[3])),
                    static_cast<unsigned>(LOWORD(fixed[3])));
    return text + TEXT("\n");
}
