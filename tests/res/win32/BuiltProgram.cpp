/*
 * Opens the built program as a data file on construction, or records why that failed, and frees
 * the handle on destruction if there is one.
 */
#include "BuiltProgram.h"

#include "TestFiles.h"
#include "TestProcess.h"

struct CBuiltProgramResources::Storage {};

CBuiltProgramResources::CBuiltProgramResources()
{
    m_module = LoadLibraryExW(NorbeExecutable(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m_module)
        m_failure = "LoadLibraryExW(" + Narrow(NorbeExecutable()) + ") failed with error " +
                    std::to_string(GetLastError());
}

CBuiltProgramResources::~CBuiltProgramResources()
{
    if (m_module) FreeLibrary(m_module);
}
