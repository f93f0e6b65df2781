// When the place for named mutexes cannot be used, no mutex can exist either: the updater starts
// the main program all the same, without the mutex, and the main program does not wait for one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "HandoverTesting.h"
#include "TestProcess.h"
#include "platform/linux/text/Names.h"

namespace {

// The stand-in's record once it has ended; what there is after half a minute otherwise.
std::string WaitForRecordEnd(const CString& path)
{
    const DWORD start = GetTickCount();
    std::string record;
    while ((record = ReadBytes(path)).find(" end ") == std::string::npos &&
           GetTickCount() - start < 30000)
        Sleep(5);
    return record;
}

class UnusableMutexPlaceTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = std::getenv("XDG_RUNTIME_DIR"); }
    void TearDown() override { SetEnvironment("XDG_RUNTIME_DIR", m_saved.c_str()); }
    std::string m_saved;
};

TEST_F(UnusableMutexPlaceTest, TheUpdaterStillRelaunchesTheMainProgram)
{
    const std::string openToOthers = m_saved + "/open to others";
    ASSERT_EQ(mkdir(openToOthers.c_str(), 0700), 0);
    ASSERT_EQ(chmod(openToOthers.c_str(), 0755), 0);
    for (const std::string& place : {openToOthers, std::string("/")}) {
        SCOPED_TRACE(place);
        TempDir root;
        const CString install = root / TEXT("install\\");
        const CString update = install + TEXT("update\\");
        ASSERT_TRUE(MakeDirectory(install) && MakeDirectory(update));
        ASSERT_TRUE(CopyProgram(StandInExecutable(), update + TEXT("Telmaro.exe")));
        const CString updater = update + TEXT("norbe");
        ASSERT_TRUE(CopyProgram(NorbeExecutable(), updater));

        SetEnvironment("XDG_RUNTIME_DIR", place.c_str());
        const ProgramResult run = RunProgram(updater, Quoted(updater));
        SetEnvironment("XDG_RUNTIME_DIR", m_saved.c_str());
        ASSERT_TRUE(run.finished);
        const std::string record = WaitForRecordEnd(install + TEXT("standin.log"));
        EXPECT_NE(record.find(" start "), std::string::npos) << record;
        EXPECT_NE(record.find(" wait-ended "), std::string::npos) << record;
    }
}

}  // namespace
