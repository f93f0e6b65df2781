#include "UpdateChecks.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "dd.mm.yyyy/hh:mm:ss : ", the length of which it returns, or 0 when line does not begin so.
size_t TimestampLength(const std::string& line)
{
    const char pattern[] = "dd.dd.dddd/dd:dd:dd : ";
    const size_t length = sizeof pattern - 1;
    if (line.size() < length) return 0;
    for (size_t i = 0; i < length; ++i)
        if (pattern[i] == 'd' ? !IsDigit(line[i]) : line[i] != pattern[i]) return 0;
    return length;
}

// A signed decimal error code.
bool IsErrorCode(const std::string& text)
{
    size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (!IsDigit(text[i])) return false;
    return true;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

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

enum class LineForm { None, Deletion, DeletionError, Move, MoveError, RelaunchError };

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
    const std::string deletion = Ansi(TEXT("Удаление 'Telmaro.exe'"));
    const std::string deletionError = Ansi(TEXT("Ошибка удаления "));
    const std::string move = Ansi(TEXT("Перемещение файла '"));
    const std::string moveError = Ansi(TEXT("Ошибка перемещения "));
    // The sample's main program is no program: its start fails, and says so.
    const std::string relaunchError = Ansi(TEXT("Ошибка запуска "));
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

        const size_t stamp = TimestampLength(line);
        const std::string message = line.substr(stamp);
        std::string moved;
        LineForm form = LineForm::None;
        if (stamp == 0) {
        } else if (message == deletion) {
            form = LineForm::Deletion;
        } else if (StartsWith(message, deletionError) &&
                   IsErrorCode(message.substr(deletionError.size()))) {
            form = LineForm::DeletionError;
        } else if (StartsWith(message, moveError) &&
                   IsErrorCode(message.substr(moveError.size()))) {
            form = LineForm::MoveError;
        } else if (StartsWith(message, relaunchError) &&
                   IsErrorCode(message.substr(relaunchError.size()))) {
            form = LineForm::RelaunchError;
        } else if (StartsWith(message, move) && message.size() > move.size() &&
                   message.back() == '\'') {
            moved = message.substr(move.size(), message.size() - move.size() - 1);
            if (names.count(moved)) form = LineForm::Move;
        }
        if (form == LineForm::None)
            return ::testing::AssertionFailure()
                   << "line " << log.lines << " is \"" << Shown(line) << "\"";
        // Nothing stands in the way of any move here: a failed one is a fault.
        if (form == LineForm::MoveError)
            return ::testing::AssertionFailure()
                   << "line " << log.lines << " reports a failed move";
        if (form == LineForm::Move && !log.moved.insert(names[moved]).second)
            return ::testing::AssertionFailure() << "the move of " << moved << " is logged twice";
    }
    return ::testing::AssertionSuccess();
}
