// What the BBS tells the door about the call: switches on the command line and the drop
// file they name, and the numbered report of a bad start.
#pragma once
#include <string>
#include <vector>

// The program's arguments, without its own name; set by main before the door starts.
extern std::vector<std::string> ProgramArguments;

// The directory the BBS wrote this node's drop file to (TAVORELL_DROPDIR), else the
// current directory (an empty text).
std::string DropDirectory();

void ReadCommandLine(const std::string& errorLogName, const std::string& programTitle,
                     const std::string& programVersion);
[[noreturn]] void ReportDoorError(int code, const std::string& text);
