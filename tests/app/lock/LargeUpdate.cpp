/*
 * Stages a large update on a sample install and, after the updaters have run, checks that it was
 * carried out completely. The constructor writes the files, and the checks work out the same names
 * and contents again from the index, so nothing about them is stored. The checks stop at the first
 * fault and describe it in the assertion's message.
 */
#include "LargeUpdate.h"

#include <algorithm>
#include <map>
#include <set>

#include "LogText.h"

namespace {

std::string Shown(const std::string& bytes)
{
    std::string shown;
    // The limit of 80 counts bytes of the input, before line ends are written out as two
    // characters each.
    for (const char c : bytes.substr(0, 80))
        shown += c == '\r'   ? std::string("\\r")
                 : c == '\n' ? std::string("\\n")
                             : std::string(1, c);
    return shown + (bytes.size() > 80 ? "..." : "");
}

// Compare heeds case, so a name that differs from an allowed one only in case counts as a stray.
struct ByText {
    bool operator()(const CString& a, const CString& b) const { return a.Compare(b) < 0; }
};

// The first name in directory that is not one of allowed; empty when there is none.
std::string StrayIn(const CString& directory, const std::set<CString, ByText>& allowed)
{
    for (const CString& name : ListNames(directory))
        if (!allowed.count(name)) return Narrow(name);
    return std::string();
}

}  // namespace

LargeUpdate::LargeUpdate()
{
    for (int i = 0; i < kFileCount; ++i) {
        // EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
        // constructor. A failed write marks the test as failed, but the loop goes on.
        EXPECT_TRUE(WriteBytes(m_install.Staged(NameOf(i)), NewContents(i)));
        if (HasOldVersion(i)) {
            EXPECT_TRUE(WriteBytes(m_install.Installed(NameOf(i)), OldContents(i)));
        }
    }
}

CString LargeUpdate::NameOf(int index)
{
    if (index == 0) return TEXT("Telmaro.exe");
    CString name;
    name.Format(index % 100 == 7 ? TEXT("файл-%04d.dat") : TEXT("file-%04d.dat"), index);
    return name;
}

std::string LargeUpdate::NewContents(int index)
{
    // The run of plus signs starts over every 61 files: index 60 has sixty, index 61 none, index
    // 62 one.
    return "new " + Narrow(NameOf(index)) + " " + std::string(index % 61, '+') + "\n";
}

std::string LargeUpdate::OldContents(int index) { return "old " + Narrow(NameOf(index)) + "\n"; }

::testing::AssertionResult LargeUpdate::IsDone() const
{
    const ::testing::AssertionResult files = FilesAreDone();
    // The log is looked at only once the files are right, so a fault in the files is reported
    // first.
    return files ? LogHasEachMoveOnce() : files;
}

::testing::AssertionResult LargeUpdate::FilesAreDone() const
{
    // The two entries besides the update's own files that may be in the install directory. The
    // loop adds the file names, so the search for strays there has to come after it.
    std::set<CString, ByText> installNames = {TEXT("update"), TEXT("update_telmaro.log")};
    for (int i = 0; i < kFileCount; ++i) {
        const CString name = NameOf(i);
        installNames.insert(name);
        if (Exists(m_install.Staged(name)))
            return ::testing::AssertionFailure() << Narrow(name) << " is still staged";
        const std::string installed = ReadBytes(m_install.Installed(name));
        // An old version left in place fails here too, as its contents begin with "old" instead of
        // "new".
        if (installed != NewContents(i))
            return ::testing::AssertionFailure()
                   << Narrow(name) << " in the install directory holds \"" << Shown(installed)
                   << "\"";
    }
    // Only the updater itself may remain here. The loop has already ruled out the staged files, so
    // they need no place in the allowed set.
    const std::string strayStaged =
        StrayIn(m_install.UpdateDir(), {FileNameOf(m_install.Updater())});
    if (!strayStaged.empty())
        return ::testing::AssertionFailure()
               << "a stray " << strayStaged << " in the update directory";
    const std::string strayInstalled = StrayIn(m_install.InstallDir(), installNames);
    if (!strayInstalled.empty())
        return ::testing::AssertionFailure()
               << "a stray " << strayInstalled << " in the install directory";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult LargeUpdate::LogHasEachMoveOnce() const
{
    const std::string log = m_install.Log();
    if (log.empty()) return ::testing::AssertionFailure() << "no log";
    // The size is tested first: for a log of one byte, size() - 2 would wrap round to a huge
    // position and compare would throw.
    if (log.size() < 2 || log.compare(log.size() - 2, 2, "\r\n") != 0)
        return ::testing::AssertionFailure() << "the log ends in a part of a line";
    std::map<std::string, size_t> movesOf;
    for (const LogMessage& line : ReadLog(log)) {
        // One failed move is enough to fail, even if a later line shows the same file moved.
        if (line.form == LogLineForm::MoveError)
            return ::testing::AssertionFailure() << "the log reports a failed move";
        if (line.form == LogLineForm::Move) ++movesOf[line.movedName];
    }
    for (int i = 0; i < kFileCount; ++i) {
        const CString name = NameOf(i);
        // A name without a move line gets 0 from the map, so a missing move and a repeated one
        // both fail the same test. The key is the name's Ansi form, to match the bytes read from
        // the log.
        const size_t moves = movesOf[Ansi(name)];
        if (moves != 1)
            return ::testing::AssertionFailure()
                   << "the log has " << moves << " move lines for " << Narrow(name);
    }
    return ::testing::AssertionSuccess();
}
