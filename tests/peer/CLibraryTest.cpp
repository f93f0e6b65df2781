// The hand-over library's calls that a main program uses beside the hand-over itself: its
// version, its error texts, each thread's own last error, and whether an update still waits.
#include <gtest/gtest.h>
#include <norbe/handover.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DirectoryLink.h"
#include "SystemCodes.h"
#include "TestFiles.h"
#include "peer/standin/NativePath.h"

namespace {

// Takes for granted that the library ends what it writes with a zero inside the buffer; a text of
// more than 511 bytes would come back cut.
std::string ErrorText(long code)
{
    char text[512];
    norbe_error_text(code, text, sizeof text);
    return text;
}

TEST(CLibraryTest, VersionOfHeaderLibraryAndBuildAgree)
{
    EXPECT_STREQ(norbe_version(), NORBE_VERSION_STRING);
    EXPECT_STREQ(norbe_version(), NORBE_PROJECT_VERSION);
    const std::string numbers = std::to_string(NORBE_VERSION_MAJOR) + "." +
                                std::to_string(NORBE_VERSION_MINOR) + "." +
                                std::to_string(NORBE_VERSION_PATCH) + ".";
    // rfind with start 0 can match at the very beginning alone, so this is a starts-with check.
    // The dot closing the numbers keeps 1.2.3 from passing for 1.2.30, and asks for a further part
    // after the patch number.
    EXPECT_EQ(std::string(NORBE_VERSION_STRING).rfind(numbers, 0), 0u) << NORBE_VERSION_STRING;
    // Even 999 for minor and patch must not lift an older major version up to this one.
    EXPECT_GT(NORBE_VERSION_NUMBER, NORBE_VERSION_OF(NORBE_VERSION_MAJOR - 1, 999, 999));
}

TEST(CLibraryTest, ErrorTextIsTheSystemsOrTheCodeAndKeepsTheLastError)
{
    // Fails on purpose, to leave a code that the calls for texts below must not change.
    norbe_hand_over_to_updater(nullptr);
    const long lastError = norbe_last_error();
    ASSERT_EQ(lastError, kSystemCodes.nullPath);

    const std::string known = ErrorText(kSystemCodes.knownCode);
    EXPECT_FALSE(known.empty());
    // The form "error N" is kept for codes without a description, so a described code must not
    // begin that way. Windows ends its own messages with a line break, which must be gone too.
    EXPECT_NE(known.rfind("error ", 0), 0u) << known;
    EXPECT_NE(known.back(), '\n');
    EXPECT_EQ(ErrorText(kSystemCodes.unknownCode),
              "error " + std::to_string(kSystemCodes.unknownCode));
    EXPECT_EQ(norbe_last_error(), lastError);
}

TEST(CLibraryTest, ErrorTextIsCutToTheBufferAndTellsItsWholeLength)
{
    const std::string whole = ErrorText(kSystemCodes.unknownCode);
    // Filled with x so that a missing terminator shows. Four bytes hold three characters and the
    // zero: on Linux "error 123456789" becomes "err", while the call still returns the whole
    // length, 15.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(norbe_error_text(kSystemCodes.unknownCode, small, sizeof small), whole.size());
    EXPECT_EQ(std::string(small), whole.substr(0, 3));
    char untouched = 'x';
    // With size 0 not even the terminator may be written, yet the length is still told.
    EXPECT_EQ(norbe_error_text(kSystemCodes.unknownCode, &untouched, 0), whole.size());
    EXPECT_EQ(untouched, 'x');
}

// A failure in one thread is that thread's: another neither sees it nor clears it.
TEST(CLibraryTest, EachThreadHasItsOwnLastError)
{
    TempDir folder;
    const std::string updater = NativePathOf(folder / TEXT("norbe"));
    norbe_hand_over_to_updater(nullptr);
    long seenByOther = -1;
    long otherAfterSuccess = -1;
    // The order matters: the code is read before this thread makes a call of its own, then after a
    // call that succeeds on the existing, empty folder. Both variables are captured by reference,
    // so they are read only after the join.
    std::thread other([&] {
        seenByOther = norbe_last_error();
        norbe_update_pending(updater.c_str());
        otherAfterSuccess = norbe_last_error();
        norbe_update_pending(nullptr);
    });
    other.join();
    EXPECT_EQ(seenByOther, 0);
    EXPECT_EQ(otherAfterSuccess, 0);
    EXPECT_EQ(norbe_last_error(), kSystemCodes.nullPath);
}

enum class Entry { File, Folder, FolderLink };
// One folder's content and the answer expected for it; updaterPresent decides whether the file
// norbe is written beside the others.
struct PendingCase {
    const char* name;
    bool updaterPresent;
    std::vector<std::pair<LPCWSTR, Entry>> others;
    bool pending;
};

// The same rule as the updater's: anything but sub-directories and the updater itself.
TEST(CLibraryTest, UpdatePendingWhenTheFolderHoldsAFileButTheUpdater)
{
    const PendingCase cases[] = {
        {"the updater alone", true, {}, false},
        {"a sub-directory", true, {{TEXT("old"), Entry::Folder}}, false},
        {"a link to a directory", true, {{TEXT("elsewhere"), Entry::FolderLink}}, false},
        {"a staged file", true, {{TEXT("data.bin"), Entry::File}}, true},
        {"a half-staged name", true, {{TEXT("Telmaro.exe.part"), Entry::File}}, true},
        {"a file without the updater", false, {{TEXT("Telmaro.exe"), Entry::File}}, true},
        {"an empty folder", false, {}, false},
    };
    for (const PendingCase& c : cases) {
        TempDir folder;
        bool made = !c.updaterPresent || WriteBytes(folder / TEXT("norbe"), "updater");
        // Kept apart from made, since a system that refuses the link skips the case, while any
        // other failed preparation fails the test.
        bool linked = true;
        for (const auto& [name, kind] : c.others) {
            if (kind == Entry::File) made = made && WriteBytes(folder / name, "staged");
            if (kind == Entry::Folder) made = made && MakeDirectory(folder / name);
            const CString root = TempRoot().Left(TempRoot().GetLength() - 1);
            if (kind == Entry::FolderLink) linked = MakeDirectoryLink(folder / name, root);
        }
        ASSERT_TRUE(made) << c.name;
        if (!linked) continue;  // no links here
        const std::string updater = NativePathOf(folder / TEXT("norbe"));
        EXPECT_EQ(norbe_update_pending(updater.c_str()) != 0, c.pending) << c.name;
        // A failed look into the folder also answers 0, so the code must confirm that a "no" here
        // is a real one.
        EXPECT_EQ(norbe_last_error(), 0) << c.name;
    }
}

TEST(CLibraryTest, NoUpdatePendingWithoutAFolderAndTheCodeSaysWhy)
{
    TempDir folder;
    // The sub-directory update is never made, so the folder that would hold the updater is
    // missing.
    const std::string updater = NativePathOf(folder / TEXT("update\\norbe"));
    EXPECT_EQ(norbe_update_pending(updater.c_str()), 0);
    EXPECT_EQ(norbe_last_error(), kSystemCodes.missingFolder);
    EXPECT_EQ(norbe_update_pending(nullptr), 0);
    EXPECT_EQ(norbe_last_error(), kSystemCodes.nullPath);
}

}  // namespace
