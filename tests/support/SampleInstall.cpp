/*
 * Builds a small install in a temporary directory, runs the copied updater there and checks the
 * log it leaves. Run and RunThrough note the time before and after the process, and LogIs wants
 * each expected message stamped with a second between the two, so a run must come first.
 * CleanRunMessages reads what is staged, so it belongs before the run. The message builders give
 * wide text without a stamp, which LogIs turns into ANSI bytes to compare.
 */
#include "SampleInstall.h"

#include <gtest/gtest.h>

#include <set>

#include "LogText.h"

namespace {

// "dd.mm.yyyy/hh:mm:ss : " for every second from first to last, local time, as the C library
// spells it: a log that swapped day and month, or counted months or years from 0, fails.
std::set<std::string> TimestampsBetween(std::time_t first, std::time_t last)
{
    std::set<std::string> stamps;
    // Both ends count: a run that starts and ends within one second still has one valid stamp.
    for (std::time_t t = first; t <= last; ++t) stamps.insert(LogStamp(t));
    return stamps;
}

}  // namespace

SampleInstall::SampleInstall(const CString& image)
{
    // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(CodePageIsAsConfigured());
    m_install = m_root / TEXT("app\\");
    m_update = m_install + TEXT("update\\");
    // The install directory comes first, since CreateDirectoryW makes one level only and the
    // update directory lies inside it.
    MakeDirectory(m_install);
    MakeDirectory(m_update);
    m_updater = m_update + FileNameOf(image);
    EXPECT_TRUE(CopyProgram(image, m_updater)) << Narrow(image);
}

ProgramResult SampleInstall::Run(const CString& arguments)
{
    m_started = std::time(nullptr);
    CString commandLine = WCHAR('"') + m_updater + WCHAR('"');
    // Without arguments the line is just the quoted path, with no trailing blank.
    if (!arguments.IsEmpty()) commandLine += WCHAR(' ') + arguments;
    const ProgramResult result = RunProgram(m_updater, commandLine);
    m_ended = std::time(nullptr);
    return result;
}

ProgramResult SampleInstall::RunThrough(
    const std::function<ProgramResult(const CString& updater)>& start)
{
    m_started = std::time(nullptr);
    const ProgramResult result = start(m_updater);
    m_ended = std::time(nullptr);
    return result;
}

::testing::AssertionResult SampleInstall::LogIs(const std::vector<CString>& messages) const
{
    const std::string log = Log();
    const std::set<std::string> stamps = TimestampsBetween(m_started, m_ended);
    size_t position = 0;
    for (size_t i = 0; i < messages.size(); ++i) {
        const size_t end = log.find("\r\n", position);
        if (end == std::string::npos)
            return ::testing::AssertionFailure() << "line " << i << " missing; log is:\n" << log;
        const std::string line = log.substr(position, end - position);
        const size_t stamp = LogStampLength(line);
        if (!stamp || !stamps.count(line.substr(0, stamp)))
            return ::testing::AssertionFailure()
                   << "line " << i << " has no timestamp of the run: " << line;
        if (line.substr(stamp) != Ansi(messages[i]))
            return ::testing::AssertionFailure()
                   << "line " << i << " is \"" << line << "\", expected message \""
                   << Narrow(messages[i]) << "\"";
        // Steps over the two bytes of the line end, so position is at the start of the next unread
        // line.
        position = end + 2;
    }
    // The samples' main programs are mostly a few bytes, no program: the line that reports
    // their failed start may close the log.
    const size_t end = log.find("\r\n", position);
    // The extra line is accepted only when its end is the end of the log; anything after it leaves
    // position short and fails the check below.
    if (end != std::string::npos && end + 2 == log.size() &&
        ReadLogLine(log.substr(position, end - position)).form == LogLineForm::RelaunchError)
        position = end + 2;
    if (position != log.size())
        return ::testing::AssertionFailure() << "more than " << messages.size() << " lines:\n"
                                             << log;
    return ::testing::AssertionSuccess();
}

std::vector<CString> SampleInstall::CleanRunMessages() const
{
    const CString mainProgram = TEXT("Telmaro.exe");
    std::vector<CString> messages;
    const std::vector<CString> listed = ListNames(m_update);
    const auto staged = [&](const CString& name) {
        return name != FileNameOf(m_updater) && !IsDirectory(m_update + name);
    };
    // The main program may stand anywhere in the listing, so a first pass puts its two messages in
    // front and a second adds the others.
    for (const CString& name : listed)
        if (name == mainProgram && staged(name))
            messages = {DeletionMessage(mainProgram), MoveMessage(mainProgram)};
    for (const CString& name : listed)
        if (name != mainProgram && staged(name)) messages.push_back(MoveMessage(name));
    return messages;
}

CString DeletionMessage(LPCWSTR name) { return CString(TEXT("Удаление '")) + name + WCHAR('\''); }

CString DeletionErrorMessage(int code)
{
    CString message;
    message.Format(TEXT("Ошибка удаления %d"), code);
    return message;
}

CString MoveMessage(LPCWSTR name)
{
    return CString(TEXT("Перемещение файла '")) + name + WCHAR('\'');
}

CString MoveErrorMessage(int code)
{
    CString message;
    message.Format(TEXT("Ошибка перемещения %d"), code);
    return message;
}

CString RelaunchErrorMessage(int code)
{
    CString message;
    message.Format(TEXT("Ошибка запуска %d"), code);
    return message;
}

// Without a backslash ReverseFind gives -1, so Mid starts at 0 and the whole text is the name.
CString FileNameOf(const CString& path) { return path.Mid(path.ReverseFind('\\') + 1); }
