// The update log as the tests read it: whole lines "dd.mm.yyyy/hh:mm:ss : message\r\n" in the
// ANSI code page of the run, each message one of the updater's five forms. The texts the tests
// expect are spelt here once, apart from the updater's own, so that a change of either shows.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

// The stamp the log gives a moment of local time, with its separator: "05.03.2009/14:05:09 : ".
std::string LogStamp(std::time_t moment);

// The length of the stamp that line begins with (its separator included), 0 when it has none.
size_t LogStampLength(const std::string& line);

enum class LogLineForm { None, Deletion, DeletionError, Move, MoveError, RelaunchError };

// What a message (a line without its stamp and its "\r\n") says: its form, and for a move the
// name of the file moved. None for any other text, an error code that is no signed decimal
// number among them.
struct LogMessage {
    LogLineForm form = LogLineForm::None;
    std::string movedName;
};
LogMessage ReadLogMessage(const std::string& message);

// The same of a whole line; None when it has no stamp.
LogMessage ReadLogLine(const std::string& line);

// What each whole line of a log says, in order; a last piece without its "\r\n" is left out.
std::vector<LogMessage> ReadLog(const std::string& log);

// Whether any whole line of the log has that form.
bool LogReports(const std::string& log, LogLineForm form);
