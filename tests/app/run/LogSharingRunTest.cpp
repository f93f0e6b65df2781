// The log beside other programs: a viewer that reads it during the run costs it no line, and a
// log that cannot be opened at all costs the update nothing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ExpectedLog.h"
#include "FaultTesting.h"

namespace {

// The contents the reader reported, in the order it saw them: each its length in decimal, a
// line feed, its bytes.
std::vector<std::string> SnapshotsIn(const std::string& record)
{
    std::vector<std::string> snapshots;
    size_t position = 0;
    while (position < record.size()) {
        const size_t feed = record.find('\n', position);
        if (feed == std::string::npos) break;
        const size_t length =
            std::strtoul(record.substr(position, feed - position).c_str(), nullptr, 10);
        snapshots.push_back(record.substr(feed + 1, length));
        position = feed + 1 + length;
    }
    return snapshots;
}

TEST(LogReader, APollingViewerNeverMakesALineGoMissing)
{
    FaultInstall sample;
    sample.InstallMainProgram("old");
    sample.StageMainProgram("new");
    for (int i = 0; i < 100; ++i) {
        CString name;
        name.Format(TEXT("file%03d.dat"), i);
        WriteBytes(sample.Staged(name), "new");
    }
    const std::vector<CString> expected = ExpectedLog(sample);
    TempDir reports;
    const CString commandLine = WCHAR('"') + FaultHelper() + TEXT("\" read-log \"") +
                                sample.LogPath() + TEXT("\" \"") + reports / TEXT("ready") +
                                TEXT("\" \"") + reports / TEXT("stop") + TEXT("\" \"") +
                                reports / TEXT("seen") + TEXT("\"");
    BackgroundProgram reader(FaultHelper(), commandLine);
    ASSERT_TRUE(reader.Started());
    ASSERT_TRUE(WaitForFile(reports / TEXT("ready")));

    sample.RunUpdate();
    WriteBytes(reports / TEXT("stop"), "");
    ASSERT_TRUE(reader.Wait().finished);

    EXPECT_TRUE(sample.LogIsExactly(expected));
    const std::string log = sample.Log();
    const std::vector<std::string> snapshots = SnapshotsIn(WaitForReport(reports / TEXT("seen")));
    for (const std::string& seen : snapshots)
        EXPECT_EQ(log.compare(0, seen.size(), seen), 0) << "the viewer saw\n"
                                                        << seen << "\nbut the log came to be\n"
                                                        << log;
}

TEST(UnopenableLog, TheFilesMoveAllTheSame)
{
    FaultInstall sample;
    sample.InstallMainProgram("old");
    MakeDirectory(sample.LogPath());
    sample.StageMainProgram("new");
    WriteBytes(sample.Staged(TEXT("data.bin")), "new data");

    sample.RunUpdate();

    EXPECT_TRUE(IsDirectory(sample.LogPath()));
    EXPECT_EQ(MainProgramVersion(sample.Installed(TEXT("Telmaro.exe"))), "new");
    EXPECT_EQ(ReadBytes(sample.Installed(TEXT("data.bin"))), "new data");
}

}  // namespace
