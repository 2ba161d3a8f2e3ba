// What the BBS tells the door about the call: switches on the command line and the drop
// file they name. A bad one ends the start with its report (door/error_report.h).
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
