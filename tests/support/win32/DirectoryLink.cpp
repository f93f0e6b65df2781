#include "DirectoryLink.h"

// Wine shows the host's tmpfs on its Z: drive; on Windows itself no such directory stands.
CString OtherFileSystemRoot()
{
    const CString candidate = TEXT("Z:\\dev\\shm\\");
    const DWORD attributes = GetFileAttributesW(candidate);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return CString();
    return candidate;
}

// Looked up, as the program is built for systems older than symbolic links. Wine 8 answers
// TRUE and makes nothing, so the link is looked for afterwards.
bool MakeDirectoryLink(const CString& link, const CString& target)
{
    typedef BOOLEAN(WINAPI * CreateLink)(LPCWSTR, LPCWSTR, DWORD);
    const DWORD kDirectory = 0x1;  // SYMBOLIC_LINK_FLAG_DIRECTORY
    const CreateLink create = reinterpret_cast<CreateLink>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CreateSymbolicLinkW")));
    return create && create(link, target, kDirectory) != 0 &&
           GetFileAttributesW(link) != INVALID_FILE_ATTRIBUTES;
}
