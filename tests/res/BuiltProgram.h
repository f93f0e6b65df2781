// The built updater's resources, read from its file as a module: on Windows by the system's
// loader (as a data file, nothing of it runs), on Linux by the layer's reader on the .res that
// the program embeds.
#pragma once

#include <memory>
#include <string>

#include "platform/system/SystemApi.h"

class CBuiltProgramResources {
public:
    CBuiltProgramResources();
    ~CBuiltProgramResources();
    CBuiltProgramResources(const CBuiltProgramResources&) = delete;
    CBuiltProgramResources& operator=(const CBuiltProgramResources&) = delete;

    HMODULE Get() const { return m_module; }  // null when the file could not be read
    const std::string& Failure() const { return m_failure; }

private:
    HMODULE m_module = nullptr;
    std::string m_failure;
    struct Storage;
    std::unique_ptr<Storage> m_storage;
};
