// The error log VORNERR.LOG in the data directory: one line for each data file the door
// could not use or change, so that the operator learns the cause the caller was only
// told to report. A line the log cannot take goes to standard error instead (the BBS's
// log), unless that is the caller's line; the log never holds the door.
// A new log gets what the umask leaves of 0666, as every file the door makes.
#pragma once
#include <string>
#include <string_view>

// Appends: date and time, who (the node and its caller), the file, what failed and, when
// error is not 0, the system's text for it.
void LogDataError(std::string_view file, std::string_view what, int error);

// A problem that is no data file's (a drop file not found, a picture missing): date and
// time, who, and what. False when the log could not take it.
bool LogProblem(std::string_view what);
// The program stopped by a fault of its own (an exception nothing caught): the operator
// finds why in the log and on standard error, the BBS's log.
void ReportUnexpectedStop(std::string_view why);
// VORNERR.LOG, as the log is called in the data directory.
const char* ErrorLogTitle();

// A change the operator made by hand, for the record: date and time, who, the file and
// what was done. Not an error, so never echoed.
void LogDataChange(std::string_view file, std::string_view what);

// Who the lines name in place of "node N caller": the sysop's tool is no call. Empty puts
// the node and caller back.
void SetLogSource(std::string source);

// Called with each error line as it is logged, without its date and who, also when the
// log itself cannot be written: a tool shows the operator at once what went wrong in the
// shared code it runs. nullptr for none.
using LogEcho = void (*)(std::string_view line);
void SetLogEcho(LogEcho echo);
