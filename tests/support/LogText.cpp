/*
 * Takes log text apart from the outside in: ReadLog cuts it at line ends, ReadLogLine strips the
 * stamp, and ReadLogMessage matches the rest against the known texts. Text that fits nowhere
 * becomes form None instead of an error, so a caller must check the form. All comparisons are on
 * ANSI bytes.
 */
#include "LogText.h"

#include "TestFiles.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsErrorCode(const std::string& text)
{
    // A minus counts as a sign only when something follows it: "-5" passes, while "-" and an empty
    // text fail.
    size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (!IsDigit(text[i])) return false;
    return true;
}

// The code after prefix, when message is prefix followed by a code.
bool IsErrorLine(const std::string& message, const std::string& prefix)
{
    return message.compare(0, prefix.size(), prefix) == 0 &&
           IsErrorCode(message.substr(prefix.size()));
}

}  // namespace

std::string LogStamp(std::time_t moment)
{
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%d.%m.%Y/%H:%M:%S : ", std::localtime(&moment));
    return stamp;
}

size_t LogStampLength(const std::string& line)
{
    // Each 'd' stands for a digit and the rest must match exactly, 22 characters in all. Only the
    // shape is checked, so "99.99.2009/99:99:99 : " passes too.
    const char pattern[] = "dd.dd.dddd/dd:dd:dd : ";
    const size_t length = sizeof pattern - 1;
    if (line.size() < length) return 0;
    for (size_t i = 0; i < length; ++i)
        if (pattern[i] == 'd' ? !IsDigit(line[i]) : line[i] != pattern[i]) return 0;
    return length;
}

LogMessage ReadLogMessage(const std::string& message)
{
    // Converted once, at the first call, with the code page of that moment.
    static const std::string deletion = Ansi(TEXT("Удаление 'Telmaro.exe'"));
    static const std::string deletionError = Ansi(TEXT("Ошибка удаления "));
    static const std::string move = Ansi(TEXT("Перемещение файла '"));
    static const std::string moveError = Ansi(TEXT("Ошибка перемещения "));
    static const std::string relaunchError = Ansi(TEXT("Ошибка запуска "));
    LogMessage read;
    if (message == deletion) {
        read.form = LogLineForm::Deletion;
    } else if (IsErrorLine(message, deletionError)) {
        read.form = LogLineForm::DeletionError;
    } else if (IsErrorLine(message, moveError)) {
        read.form = LogLineForm::MoveError;
    } else if (IsErrorLine(message, relaunchError)) {
        // The message must be longer than the prefix, or the prefix's own opening quote would pass
        // for the closing one.
        read.form = LogLineForm::RelaunchError;
    } else if (message.compare(0, move.size(), move) == 0 && message.size() > move.size() &&
               message.back() == '\'') {
        read.form = LogLineForm::Move;
        read.movedName = message.substr(move.size(), message.size() - move.size() - 1);
    }
    return read;
}

LogMessage ReadLogLine(const std::string& line)
{
    const size_t stamp = LogStampLength(line);
    return stamp ? ReadLogMessage(line.substr(stamp)) : LogMessage();
}

std::vector<LogMessage> ReadLog(const std::string& log)
{
    std::vector<LogMessage> lines;
    for (size_t at = 0, end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(ReadLogLine(log.substr(at, end - at)));
    return lines;
}

bool LogReports(const std::string& log, LogLineForm form)
{
    for (const LogMessage& line : ReadLog(log))
        if (line.form == form) return true;
    return false;
}
