// The named mutexes of these tests, and of every program they start, live in a directory of
// their own: no other test run, and no real main program, can meet them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "TestFiles.h"
#include "TestProcess.h"
#include "platform/linux/text/Names.h"
#include "tests/support/linux/LayerText.h"

namespace {

class PrivateRuntimeDir : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string pattern = Std(LinuxPathOf(TempRoot())) + "norbe-runtime-XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);  // mode 0700, as the protocol wants
        m_path = pattern;
        const char* original = std::getenv("XDG_RUNTIME_DIR");
        m_hadOriginal = original != nullptr;
        if (original) m_original = original;
        SetEnvironment("XDG_RUNTIME_DIR", m_path.c_str());
    }
    void TearDown() override
    {
        SetEnvironment("XDG_RUNTIME_DIR", m_hadOriginal ? m_original.c_str() : nullptr);
        RemoveTree(CString(WindowsPathOf(TextOf(m_path)).c_str()));
    }

private:
    std::string m_path;
    std::string m_original;
    bool m_hadOriginal = false;
};

::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new PrivateRuntimeDir);

}  // namespace
