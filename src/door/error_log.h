// The error log VORNERR.LOG in the data directory: one line for each data file the door
// could not use or change, so that the operator learns the cause the caller was only
// told to report. A log that cannot be written is passed over; it never holds the door.
// A new log gets what the umask leaves of 0666, as every file the door makes.
#pragma once
#include <string_view>

// Appends: date and time, node, caller, the file, what failed and, when error is not 0,
// the system's text for it.
void LogDataError(std::string_view file, std::string_view what, int error);
