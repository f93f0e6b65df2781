/*
 * Judges the directories and the log that a run left behind against what InterruptibleUpdate says
 * each file must hold. CheckFiles has FaultOf look at both places of each index, sorts the index
 * into promoted or staged, and then searches both directories for names that do not belong.
 * CheckLog cuts the log into lines, matches each with a known form and collects the indices that
 * its move lines name. Both stop at the first fault and add to the state they are given without
 * clearing it, so a caller passes a fresh one and uses it only after success.
 */
#include "UpdateChecks.h"

#include <map>
#include <set>
#include <string>

namespace {

// Compares plain characters: the log's Cyrillic bytes can be negative as char, which the library's
// isdigit does not accept.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "dd.mm.yyyy/hh:mm:ss : ", the length of which it returns, or 0 when line does not begin so.
size_t TimestampLength(const std::string& line)
{
    // Each d stands for one digit, other characters for themselves. Only the shape is tested:
    // "99.99.0000/99:99:99 : " passes and gives 22.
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
    // A minus is skipped only when something follows it. A lone "-" is therefore tested as a digit
    // and fails, an empty text fails on the next line, and "-5" is read from its second character.
    size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (!IsDigit(text[i])) return false;
    return true;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares unequal.
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string Shown(const std::string& bytes)
{
    std::string shown;
    // The cut at 80 counts bytes before CR and LF are spelled out, so the result can be longer
    // than that.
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

// The faults of one file's two places, or an empty text.
std::string FaultOf(int index, const InterruptibleUpdate& update, bool& promoted)
{
    const CString name = InterruptibleUpdate::NameOf(index);
    const std::string expected = InterruptibleUpdate::NewContents(index);
    const CString staged = update.UpdateDir() + name;
    const CString installed = update.InstallDir() + name;
    const bool isStaged = Exists(staged);
    const bool isInstalled = Exists(installed);
    // A missing file is treated as empty. Neither the new nor the old contents are ever empty, so
    // it cannot pass for either version.
    const std::string stagedBytes = isStaged ? ReadBytes(staged) : std::string();
    const std::string installedBytes = isInstalled ? ReadBytes(installed) : std::string();
    promoted = isInstalled && installedBytes == expected;
    const bool old = InterruptibleUpdate::HasOldVersion(index) &&
                     installedBytes == InterruptibleUpdate::OldContents(index);
    if (isStaged && stagedBytes != expected)
        return Narrow(name) + " in the update directory holds \"" + Shown(stagedBytes) + "\"";
    // An old version may stand here as long as its new one is still staged; the next test sees to
    // that second half.
    if (isInstalled && !promoted && !old)
        return Narrow(name) + " in the install directory holds \"" + Shown(installedBytes) + "\"";
    // Exactly one of the two must be true. Both true means the new version was copied but not
    // removed; both false means it is gone from the update directory while the install directory
    // has the old version or nothing.
    if (isStaged == promoted)
        return "the new " + Narrow(name) + " is in " +
               (isStaged ? "both directories" : "neither directory");
    return std::string();
}

struct ByText {
    bool operator()(const CString& a, const CString& b) const { return a.Compare(b) < 0; }
};
typedef std::set<CString, ByText> NameSet;

// The first name in directory that is not one of allowed.
std::string StrayIn(const CString& directory, const NameSet& allowed)
{
    for (const CString& name : ListNames(directory))
        if (!allowed.count(name)) return Narrow(name);
    return std::string();
}

enum class LineForm { None, Deletion, DeletionError, Move, MoveError };

}  // namespace

::testing::AssertionResult CheckFiles(const InterruptibleUpdate& update, UpdateState& state)
{
    // The updater stays in the update directory, and the install directory holds the update
    // directory and the log besides the files. These names are permitted, not required.
    NameSet updateNames = {update.UpdaterName()};
    NameSet installNames = {TEXT("update"), TEXT("update_telmaro.log")};
    for (int i = 0; i < InterruptibleUpdate::kFileCount; ++i) {
        bool promoted = false;
        const std::string fault = FaultOf(i, update, promoted);
        if (!fault.empty()) return ::testing::AssertionFailure() << fault;
        (promoted ? state.promoted : state.staged).insert(i);
        // Every file's name is allowed in both directories, since FaultOf has already judged
        // whether it may be there. What is left for StrayIn are names that belong to no index,
        // such as a temporary or lock file.
        updateNames.insert(InterruptibleUpdate::NameOf(i));
        installNames.insert(InterruptibleUpdate::NameOf(i));
    }
    const std::string strayStaged = StrayIn(update.UpdateDir(), updateNames);
    if (!strayStaged.empty())
        return ::testing::AssertionFailure() << "a stray " << strayStaged
                                             << " in the update directory";
    const std::string strayInstalled = StrayIn(update.InstallDir(), installNames);
    if (!strayInstalled.empty())
        return ::testing::AssertionFailure() << "a stray " << strayInstalled
                                             << " in the install directory";
    return ::testing::AssertionSuccess();
}

// The page size of x86 Linux, under Wine too.
constexpr size_t kPageSize = 4096;

::testing::AssertionResult CheckLog(const InterruptibleUpdate& update, LogState& log)
{
    // The log is compared as bytes, so the expected texts are converted first. The deletion text
    // is a whole message; the other three are beginnings, followed by a code or a name.
    const std::string deletion = Ansi(TEXT("Удаление 'Telmaro.exe'"));
    const std::string deletionError = Ansi(TEXT("Ошибка удаления "));
    const std::string move = Ansi(TEXT("Перемещение файла '"));
    const std::string moveError = Ansi(TEXT("Ошибка перемещения "));
    std::map<std::string, int> names;
    for (int i = 0; i < InterruptibleUpdate::kFileCount; ++i)
        names[Ansi(InterruptibleUpdate::NameOf(i))] = i;

    const std::string bytes = ReadBytes(update.LogPath());
    // An empty log passes with no lines counted.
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
        // Counted before the line is judged, so the messages below number lines from 1.
        ++log.lines;

        const size_t stamp = TimestampLength(line);
        const std::string message = line.substr(stamp);
        std::string moved;
        LineForm form = LineForm::None;
        // The empty branch leaves the form at None: a line without a timestamp fails even if the
        // rest of it would fit.
        if (stamp == 0) {
        } else if (message == deletion) {
            form = LineForm::Deletion;
        } else if (StartsWith(message, deletionError) &&
                   IsErrorCode(message.substr(deletionError.size()))) {
            form = LineForm::DeletionError;
        } else if (StartsWith(message, moveError) &&
                   IsErrorCode(message.substr(moveError.size()))) {
            form = LineForm::MoveError;
        } else if (StartsWith(message, move) && message.size() > move.size() &&
                   message.back() == '\'') {
            // Takes what stands between the quotes. The size test above matters: for a message
            // that is the beginning alone, the opening quote would pass as the closing one and
            // this length would wrap below zero.
            moved = message.substr(move.size(), message.size() - move.size() - 1);
            // A name that belongs to no index leaves the form at None and so fails the check.
            if (names.count(moved)) form = LineForm::Move;
        }
        if (form == LineForm::None)
            return ::testing::AssertionFailure() << "line " << log.lines << " is \"" << Shown(line)
                                                 << "\"";
        // Nothing stands in the way of any move here: a failed one is a fault.
        if (form == LineForm::MoveError)
            return ::testing::AssertionFailure()
                   << "line " << log.lines << " reports a failed move";
        // The form is Move only for a name found in the map, so the lookup adds no entry. The
        // insertion reports false for an index already there, which is how a second move of the
        // same file shows.
        if (form == LineForm::Move && !log.moved.insert(names[moved]).second)
            return ::testing::AssertionFailure() << "the move of " << moved << " is logged twice";
    }
    return ::testing::AssertionSuccess();
}
