// A real short write on Linux: a file-size limit makes write(2) take what fits and then fail
// (EFBIG), as a full disk does with ENOSPC.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "TestFiles.h"
#include "log/LogFile.h"

namespace {

// Lowers this process's file-size limit for the object's life; SIGXFSZ is ignored meanwhile,
// so a write over the limit fails instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_savedHandler);
    }
    bool IsSet() const { return m_set; }

private:
    rlimit m_saved = {};
    sighandler_t m_savedHandler = SIG_DFL;
    bool m_set = false;
};

TEST(FullDiskTest, ALineCutShortByTheDiskIsTakenBackOff)
{
    TempDir dir;
    const CString path = dir / TEXT("update_telmaro.log");
    CLogFile log;
    ASSERT_TRUE(log.Open(path, CFile::modeCreate | CFile::modeWrite));
    {
        const FileSizeLimit limit(8 + 5);  // "before\r\n" and 5 bytes of the next line
        ASSERT_TRUE(limit.IsSet());
        EXPECT_TRUE(log.WriteLine(TEXT("before")));
        EXPECT_FALSE(log.WriteLine(TEXT("cut short")));
    }
    EXPECT_TRUE(log.WriteLine(TEXT("after")));
    log.Close();
    EXPECT_EQ(ReadBytes(path), "before\r\nafter\r\n");
}

}  // namespace
