// The error log VORNERR.LOG in the data directory: one line for each data file the door
// could not use or change, so that the operator learns the cause the caller was only
// told to report. A log that cannot be written is passed over; it never holds the door.
// A new log gets what the umask leaves of 0666, as every file the door makes.
#pragma once
#include <string>
#include <string_view>

// Appends: date and time, who (the node and its caller), the file, what failed and, when
// error is not 0, the system's text for it.
void LogDataError(std::string_view file, std::string_view what, int error);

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
