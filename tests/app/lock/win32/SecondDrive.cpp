// Windows defines a drive for a folder as subst does (DefineDosDeviceW). Wine 8 accepts the
// definition but never resolves a path through it (its drives are the links in the prefix's
// dosdevices folder); there the folder's second letter is Z:, through which Wine shows the
// whole host file system, and the folder's host path says where under Z: it lies.
#include "SecondDrive.h"

#include "platform/services/FileIdentity.h"

namespace {

// Drive letters are ASCII, whose case one bit tells.
bool OnAnotherDrive(const CString& a, const CString& b)
{
    return a.GetLength() > 1 && b.GetLength() > 1 && a.GetAt(1) == ':' && b.GetAt(1) == ':' &&
           (a.GetAt(0) | 0x20) != (b.GetAt(0) | 0x20);
}

bool SpellsTheSameFolder(const CString& root, const CString& folder)
{
    return OnAnotherDrive(root, folder) && IsSameFile(root, folder);
}

// A letter no drive has, from the end of the alphabet ("" when none is left).
CString FreeDriveLetter()
{
    const DWORD drives = GetLogicalDrives();
    for (WCHAR letter = 'Y'; letter >= 'D'; --letter)
        if (!(drives & (1u << (letter - 'A')))) return CString(letter) + TEXT(":");
    return CString();
}

// The folder's path on the host under Wine, as a Z: path; empty elsewhere.
CString ThroughWinesHostDrive(const CString& folder)
{
    typedef char*(__cdecl * UnixFileName)(LPCWSTR);
    const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(TEXT("kernel32.dll")), "wine_get_unix_file_name")));
    if (!unixFileName) return CString();
    char* hostPath = unixFileName(folder);
    if (!hostPath) return CString();
    WCHAR wide[MAX_PATH] = {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, hostPath, -1, wide, MAX_PATH);
    HeapFree(GetProcessHeap(), 0, hostPath);
    if (length <= 0) return CString();
    CString root = TEXT("Z:");
    for (LPCWSTR c = wide; *c; ++c)
        root += *c == '/' ? WCHAR('\\') : *c;
    if (root.GetAt(root.GetLength() - 1) != '\\') root += TEXT("\\");
    return root;
}

}  // namespace

CSecondDrive::CSecondDrive(const CString& folder) : m_folder(folder)
{
    const CString letter = FreeDriveLetter();
    if (!letter.IsEmpty() && DefineDosDeviceW(0, letter, folder)) {
        m_defined = letter;
        if (SpellsTheSameFolder(letter + TEXT("\\"), folder)) {
            m_root = letter + TEXT("\\");
            return;
        }
        DefineDosDeviceW(DDD_REMOVE_DEFINITION, m_defined, nullptr);
        m_defined.Empty();
    }
    const CString hostDrive = ThroughWinesHostDrive(folder);
    if (!hostDrive.IsEmpty() && SpellsTheSameFolder(hostDrive, folder)) m_root = hostDrive;
}

CSecondDrive::~CSecondDrive()
{
    if (!m_defined.IsEmpty()) DefineDosDeviceW(DDD_REMOVE_DEFINITION, m_defined, nullptr);
}

CString CSecondDrive::Spelling(const CString& path) const
{
    return m_root + path.Mid(m_folder.GetLength());
}
