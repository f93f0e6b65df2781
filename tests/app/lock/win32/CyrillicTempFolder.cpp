// Every install of these tests lies in a folder with a Cyrillic name (a temporary folder of the
// test's own, through TMP), so that an upper-case spelling of a path differs in more than ASCII
// letters, and so that Windows (and Wine) give the path a short name.
#include <gtest/gtest.h>

#include "TestFiles.h"

namespace {

class CyrillicTempFolder : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_previous = TempRoot();
        m_folder = m_previous + TEXT("Обновление Телмаро\\");
        ASSERT_TRUE(MakeDirectory(m_folder) || IsDirectory(m_folder)) << Narrow(m_folder);
        SetEnvironmentVariableW(TEXT("TMP"), m_folder);
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(TEXT("TMP"), m_previous);
        RemoveTree(m_folder);
    }

private:
    CString m_previous;
    CString m_folder;
};

::testing::Environment* const kFolder = ::testing::AddGlobalTestEnvironment(new CyrillicTempFolder);

}  // namespace
