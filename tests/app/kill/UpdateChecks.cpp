#include "UpdateChecks.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "LogText.h"

namespace {

std::string Shown(const std::string& bytes)
{
    std::string shown;
    for (const char c : bytes.substr(0, 80)) {
        if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else
            shown += c;
    }
    return shown + (bytes.size() > 80 ? "..." : "");
}

struct ByText {
    bool operator()(const CString& a, const CString& b) const { return a.Compare(b) < 0; }
};
typedef std::set<CString, ByText> NameSet;

NameSet NamesIn(const CString& directory)
{
    const std::vector<CString> listed = ListNames(directory);
    return NameSet(listed.begin(), listed.end());
}

// The two listings, each made once: a thousand files' existence asked one by one would cost a
// thousand more calls (under Wine, each a round trip to its server).
struct Listings {
    NameSet installed;
    NameSet staged;
};

// The faults of one file's two places, or an empty text.
std::string FaultOf(int index, const InterruptibleUpdate& update, const Listings& listings,
                    bool& promoted, bool& old)
{
    const CString name = InterruptibleUpdate::NameOf(index);
    const std::string expected = InterruptibleUpdate::NewContents(index);
    const bool isStaged = listings.staged.count(name) != 0;
    const bool isInstalled = listings.installed.count(name) != 0;
    const std::string stagedBytes = isStaged ? ReadBytes(update.UpdateDir() + name) : std::string();
    const std::string installedBytes =
        isInstalled ? ReadBytes(update.InstallDir() + name) : std::string();
    promoted = isInstalled && installedBytes == expected;
    old = InterruptibleUpdate::HasOldVersion(index) &&
          installedBytes == InterruptibleUpdate::OldContents(index);
    if (isStaged && stagedBytes != expected)
        return Narrow(name) + " in the update directory holds \"" + Shown(stagedBytes) + "\"";
    if (isInstalled && !promoted && !old)
        return Narrow(name) + " in the install directory holds \"" + Shown(installedBytes) + "\"";
    if (isStaged == promoted)
        return "the new " + Narrow(name) + " is in " +
               (isStaged ? "both directories" : "neither directory");
    return std::string();
}

// Each named as the install directory sees it.
void AddLeftovers(const NameSet& listed, const NameSet& expected, LPCWSTR directory,
                  std::vector<CString>& leftovers)
{
    for (const CString& name : listed)
        if (!expected.count(name)) leftovers.push_back(directory + name);
}


}  // namespace

::testing::AssertionResult CheckFiles(const InterruptibleUpdate& update, UpdateState& state,
                                      Leftovers leftovers)
{
    Listings listings;
    listings.installed = NamesIn(update.InstallDir());
    listings.staged = NamesIn(update.UpdateDir());
    NameSet updateNames = {update.UpdaterName()};
    NameSet installNames = {TEXT("update"), TEXT("update_telmaro.log")};
    for (int i = 0; i < InterruptibleUpdate::kFileCount; ++i) {
        bool promoted = false, old = false;
        const std::string fault = FaultOf(i, update, listings, promoted, old);
        if (!fault.empty()) return ::testing::AssertionFailure() << fault;
        (promoted ? state.promoted : state.staged).insert(i);
        if (old) ++state.oldInstalled;
        updateNames.insert(InterruptibleUpdate::NameOf(i));
        installNames.insert(InterruptibleUpdate::NameOf(i));
    }
    // The main program is never absent, whatever else is: without it there is no install.
    const CString mainProgram = InterruptibleUpdate::NameOf(InterruptibleUpdate::kMainProgramIndex);
    if (!listings.installed.count(mainProgram))
        return ::testing::AssertionFailure()
               << "no " << Narrow(mainProgram) << " in the install directory";
    AddLeftovers(listings.staged, updateNames, TEXT("update\\"), state.leftovers);
    AddLeftovers(listings.installed, installNames, TEXT(""), state.leftovers);
    if (leftovers == Leftovers::AreDamage && !state.leftovers.empty())
        return ::testing::AssertionFailure() << state.leftovers.size() << " names left over, first "
                                             << Narrow(state.leftovers.front());
    return ::testing::AssertionSuccess();
}

// The page size of x86 Linux, under Wine too.
constexpr size_t kPageSize = 4096;

::testing::AssertionResult CheckLog(const InterruptibleUpdate& update, LogState& log)
{
    std::map<std::string, int> names;
    for (int i = 0; i < InterruptibleUpdate::kFileCount; ++i)
        names[Ansi(InterruptibleUpdate::NameOf(i))] = i;

    const std::string bytes = ReadBytes(update.LogPath());
    for (size_t position = 0; position < bytes.size();) {
        const size_t end = bytes.find("\r\n", position);
        if (end == std::string::npos) {
            // The kernel copies a write into the file page by page and, for a kill, stops at a
            // page's end: a line that straddles a page boundary can be cut there and nowhere
            // else. (The next run starts the log afresh.) Any other cut is the updater's.
            if (bytes.size() % kPageSize == 0) break;
            return ::testing::AssertionFailure() << "the log ends in a part of a line: \""
                                                 << Shown(bytes.substr(position)) << "\"";
        }
        const std::string line = bytes.substr(position, end - position);
        position = end + 2;
        ++log.lines;

        const LogMessage read = ReadLogLine(line);
        const LogLineForm form =
            read.form == LogLineForm::Move && !names.count(read.movedName) ? LogLineForm::None
                                                                            : read.form;
        if (form == LogLineForm::None)
            return ::testing::AssertionFailure()
                   << "line " << log.lines << " is \"" << Shown(line) << "\"";
        // Nothing stands in the way of any move here: a failed one is a fault.
        if (form == LogLineForm::MoveError)
            return ::testing::AssertionFailure()
                   << "line " << log.lines << " reports a failed move";
        if (form == LogLineForm::Move && !log.moved.insert(names[read.movedName]).second)
            return ::testing::AssertionFailure()
                   << "the move of " << read.movedName << " is logged twice";
    }
    return ::testing::AssertionSuccess();
}
