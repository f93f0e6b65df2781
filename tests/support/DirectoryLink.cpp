/*
 * Makes a directory named from process id and tick count under a given root, and removes it on
 * destruction.
 */
#include "DirectoryLink.h"

#include "TestFiles.h"

DirectoryUnder::DirectoryUnder(const CString& root)
{
    m_path.Format(TEXT("%snorbe-elsewhere-%lu-%lu\\"), static_cast<LPCWSTR>(root),
                  static_cast<unsigned long>(GetCurrentProcessId()),
                  static_cast<unsigned long>(GetTickCount()));
    MakeDirectory(m_path);
}

DirectoryUnder::~DirectoryUnder() { RemoveTree(m_path); }
