// What the BBS tells the door about the call: switches on the command line and the drop
// file they name, and the numbered report of a bad start.
#pragma once
#include <string>
#include <vector>

// The program's arguments, without its own name; set by main before the door starts.
extern std::vector<std::string> ProgramArguments;

void ReadCommandLine(const std::string& errorLogName, const std::string& programTitle,
                     const std::string& programVersion);
[[noreturn]] void ReportDoorError(int code, const std::string& text);
