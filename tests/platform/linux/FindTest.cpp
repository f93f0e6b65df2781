/*
 * Checks the layer's directory search and its wildcard matcher against entries made with plain
 * Linux calls. The fixture tests fill a fresh scratch directory, turn its path into a Windows
 * pattern and compare what ListAll collects, or the error a failed search leaves. The wildcard
 * test is a plain table that touches no files. The last two tests share one helper, which moves
 * files away in the middle of a search, run once on a disk file system and once on tmpfs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include "LinuxScratch.h"
#include "platform/linux/text/Names.h"
#include "platform/linux/text/WildcardMatch.h"
#include "tests/support/linux/LayerText.h"

namespace {

struct Listed {
    std::u16string name;
    DWORD attributes;
};

// Every entry of a search, in its order; the last error after the search ended in lastError.
std::vector<Listed> ListAll(const std::u16string& pattern, DWORD* lastError = nullptr)
{
    std::vector<Listed> entries;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(pattern.c_str(), &data);
    // A search that fails to open gives an empty list, and lastError then holds the reason for the
    // failure instead of the end-of-search code.
    if (search == INVALID_HANDLE_VALUE) {
        if (lastError) *lastError = GetLastError();
        return entries;
    }
    // FindFirstFileW has already delivered the first entry, so the body must run before the first
    // FindNextFileW. The name is copied into a string because the next call overwrites data.
    do entries.push_back({data.cFileName, data.dwFileAttributes});
    while (FindNextFileW(search, &data));
    // Read before FindClose, which is a call of its own and could change the last error.
    if (lastError) *lastError = GetLastError();
    FindClose(search);
    return entries;
}

class FindTest : public ::testing::Test {
protected:
    // The path is empty when the directory could not be made. A fatal failure here keeps the test
    // body from running and writing outside a scratch directory.
    void SetUp() override { ASSERT_FALSE(dir.Path().empty()); }
    std::u16string Pattern(const char16_t* mask) const { return Win(dir.Path()) + u"\\" + mask; }

    ScratchDir dir{DiskRoot()};
};

TEST_F(FindTest, DotEntriesComeFirstAsDirectoriesAndTheEndSays18)
{
    ASSERT_TRUE(WriteLinuxFile(dir / "file", ""));
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    DWORD end = 0;
    const std::vector<Listed> entries = ListAll(Pattern(u"*"), &end);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, u".");
    EXPECT_EQ(entries[1].name, u"..");
    EXPECT_EQ(entries[0].attributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(entries[1].attributes, FILE_ATTRIBUTE_DIRECTORY);
    // Only the dot entries have a fixed place. The other two may come in either order, so they are
    // looked up by name; a missing name would read as 0 and fail the comparison.
    std::map<std::u16string, DWORD> rest = {{entries[2].name, entries[2].attributes},
                                            {entries[3].name, entries[3].attributes}};
    EXPECT_EQ(rest[u"file"], FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(rest[u"sub"], FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(end, DWORD{ERROR_NO_MORE_FILES});
}

TEST_F(FindTest, ARootHasNoDotEntries)
{
    const std::vector<Listed> entries = ListAll(u"\\*");
    // Without this check an empty result would pass, as the loop below would compare nothing.
    ASSERT_FALSE(entries.empty());
    for (const Listed& entry : entries) {
        EXPECT_NE(entry.name, u".");
        EXPECT_NE(entry.name, u"..");
    }
}

TEST_F(FindTest, SearchesThatFindNothingSayWhy)
{
    ASSERT_TRUE(WriteLinuxFile(dir / "file", ""));
    const struct {
        const char* row;
        std::u16string pattern;
        DWORD error;
    } cases[] = {
        {"missing directory", Pattern(u"missing\\*"), ERROR_PATH_NOT_FOUND},
        {"a file as directory", Pattern(u"file\\*"), ERROR_PATH_NOT_FOUND},
        {"no match", Pattern(u"*.none"), ERROR_FILE_NOT_FOUND},
        {"no mask", Pattern(u""), ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        WIN32_FIND_DATAW data;
        // Clears what the previous row left. The first two rows expect the same error, so a search
        // that set none would otherwise pass the second on the first one's value.
        SetLastError(0);
        EXPECT_EQ(FindFirstFileW(c.pattern.c_str(), &data), INVALID_HANDLE_VALUE) << c.row;
        EXPECT_EQ(GetLastError(), c.error) << c.row;
    }
}

TEST_F(FindTest, LinksCountByWhatTheyPointAt)
{
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    ASSERT_TRUE(WriteLinuxFile(dir / "file", ""));
    ASSERT_EQ(symlink("sub", (dir / "to-dir").c_str()), 0);
    ASSERT_EQ(symlink("file", (dir / "to-file").c_str()), 0);
    ASSERT_EQ(symlink("missing", (dir / "dangling").c_str()), 0);
    std::map<std::u16string, DWORD> attributes;
    for (const Listed& entry : ListAll(Pattern(u"*"))) attributes[entry.name] = entry.attributes;
    // A link has the attributes of its target plus the bit 0x400: a directory behind to-dir, a
    // file behind to-file. The dangling link has no target and is listed as a file.
    EXPECT_EQ(attributes[u"to-dir"], FILE_ATTRIBUTE_DIRECTORY | 0x400);
    EXPECT_EQ(attributes[u"to-file"], FILE_ATTRIBUTE_ARCHIVE | 0x400);
    EXPECT_EQ(attributes[u"dangling"], FILE_ATTRIBUTE_ARCHIVE | 0x400);
}

TEST_F(FindTest, AMaskSelectsAndABarePatternSearchesTheCurrentDirectory)
{
    for (const char* name : {"a.txt", "B.TXT", "c.log", "noext", "ab"})
        ASSERT_TRUE(WriteLinuxFile(dir / name, "")) << name;
    std::vector<std::u16string> names;
    for (const Listed& entry : ListAll(Pattern(u"*.txt"))) names.push_back(entry.name);
    // Search order is not part of the check. Sorting goes by code unit, so the capital B of B.TXT
    // comes before the small a of a.txt.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"B.TXT", u"a.txt"}));

    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The current directory belongs to the whole process. It is put back before the result is
    // checked, because a failing ASSERT returns at once and would leave later tests in a directory
    // that is about to be removed.
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    const std::vector<Listed> here = ListAll(u"?b");
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_EQ(here.size(), 1u);
    EXPECT_EQ(here[0].name, u"ab");
}

TEST(Wildcards, MatchAsWindowsMatchesThem)
{
    // The rows that differ from plain globbing: "*.*" and "name.*" match names without a dot,
    // "name." matches "name", and a "?" at the end may match nothing ("ab?" takes "ab") while one
    // in the middle may not ("a?c" refuses "ac"). Case is ignored, Cyrillic included. "*ab"
    // against "aab" needs a second try: the star first takes nothing, fails at the second a, then
    // takes one character.
    const struct {
        const char16_t* mask;
        const char16_t* name;
        bool matches;
    } cases[] = {
        {u"*", u"anything", true},       {u"*", u".", true},
        {u"*.*", u"noext", true},         {u"*.*", u"a.b.c", true},
        {u"*.txt", u"a.txt", true},       {u"*.txt", u"a.txt.bak", false},
        {u"*.TXT", u"a.txt", true},       {u"УДАЛ*", u"удаление", true},
        {u"a?c", u"abc", true},           {u"a?c", u"ac", false},
        {u"ab?", u"ab", true},            {u"a*b*c", u"axxbyyc", true},
        {u"a*b*c", u"axxbyy", false},     {u"name.*", u"name", true},
        {u"name.", u"name", true},        {u"exact", u"exact", true},
        {u"exact", u"exactly", false},    {u"*a", u"banana", true},
        {u"*ab", u"aab", true},           {u"", u"x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesWildcards(c.mask, c.name), c.matches)
            << Utf8Of(c.mask) << " ~ " << Utf8Of(c.name);
}

// The promotion's pattern: every entry is moved out of the directory while the search that
// found it is still open. Each must be seen exactly once.
void ListWhileMovingEverythingOut(const std::string& root, int count)
{
    // Both directories lie under the same root, so the moves stay within the file system being
    // tested.
    ScratchDir from(root), to(root);
    ASSERT_FALSE(from.Path().empty());
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "file-%06d.dat", i);
        ASSERT_TRUE(WriteLinuxFile(from / name, "")) << name;
    }
    const std::u16string source = Win(from.Path()) + u"\\";
    const std::u16string destination = Win(to.Path()) + u"\\";

    const auto start = std::chrono::steady_clock::now();
    // Counts instead of a plain set, so that both faults show: a skipped file makes the map
    // smaller than count, a file delivered twice has the value 2.
    std::map<std::u16string, int> seen;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((source + u"*").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        // Passes over "." and "..". In a do-while loop continue jumps to the condition, so the
        // search still advances.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        ++seen[data.cFileName];
        EXPECT_TRUE(MoveFileW((source + data.cFileName).c_str(),
                              (destination + data.cFileName).c_str()));
    } while (FindNextFileW(search, &data));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_NO_MORE_FILES});
    FindClose(search);
    // Covers the search and the moves, but neither the making of the files nor the checks below.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(seen.size(), static_cast<size_t>(count));
    for (const auto& entry : seen) EXPECT_EQ(entry.second, 1) << Utf8Of(entry.first.c_str());
    // Counted with readdir instead of another search, so a fault in the search cannot hide files
    // left behind.
    EXPECT_TRUE(LinuxNamesIn(from.Path()).empty());
    EXPECT_EQ(LinuxNamesIn(to.Path()).size(), static_cast<size_t>(count));
    std::printf("[ figures  ] listed and moved %d files on %s in %.2f s\n", count, root.c_str(),
                seconds);
}

// Twenty thousand entries span a dozen reads of the directory; bench/listing runs 100,000.
TEST(FindWhileMoving, EveryEntryOnceOnDisk)
{
    std::string why;
    const std::string root = DiskRoot(&why);
    ASSERT_FALSE(root.empty()) << why;
    ListWhileMovingEverythingOut(root, 20000);
}

TEST(FindWhileMoving, EveryEntryOnceOnTmpfs)
{
    std::string why;
    const std::string root = TmpfsRoot(&why);
    // A machine without a tmpfs fails this test with the reason; it is not skipped.
    ASSERT_FALSE(root.empty()) << why;
    ListWhileMovingEverythingOut(root, 20000);
}

}  // namespace
