// The numbered report of a start that cannot go on (a bad switch, a drop file not
// found): on the local screen, as plain lines on standard error for the BBS's log, and
// in the error log; then the program ends.
#pragma once
#include <string>

[[noreturn]] void ReportDoorError(int code, const std::string& text);
